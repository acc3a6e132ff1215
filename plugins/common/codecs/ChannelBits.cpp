/*
 * Reads and edits parameter 257 as a 32-bit set. Each call fetches the decimal text and converts
 * it with LeadingInt before it tests or changes one bit. A change writes the text back and, when
 * asked, reports it with the block's write code.
 */
#include "common/codecs/ChannelBits.h"

#include <cstdint>
#include <string>

#include "base/Config.h"

namespace BlockCodecs {

int32_t ChannelWriteCodes::Of(int bit) const {
    return bit >= 0 && static_cast<size_t>(bit) < codes.size() ? codes[static_cast<size_t>(bit)]
                                                               : -1;
}

bool IsChannelEnabled(const CParameterAccess& params, int bit) {
    if (bit < 0 || bit > 31) {
        return false;
    }
    auto bits = static_cast<uint32_t>(LeadingInt(params.GetValue(kActiveChannelsParameter)));
    return ((bits >> bit) & 1) != 0;
}

void SetChannelBit(CParameterAccess& params, int bit, bool on, bool notify, int writeCode) {
    if (bit < 0 || bit > 31) {
        return;
    }
    auto bits = static_cast<uint32_t>(LeadingInt(params.GetValue(kActiveChannelsParameter)));
    uint32_t mask = uint32_t{1} << bit;
    bits = on ? (bits | mask) : (bits & ~mask);
    // The text is signed decimal, so a set bit 31 gives a negative number: bit 31 alone is
    // "-2147483648", which LeadingInt reads back to the same bits.
    params.SetValue(kActiveChannelsParameter, std::to_string(static_cast<int32_t>(bits)));
    if (notify) {
        params.NotifyChanged(kActiveChannelsParameter, writeCode);
    }
}

}  // namespace BlockCodecs
