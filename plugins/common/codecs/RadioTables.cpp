/*
 * Moves the radio zone tables between ","-list parameters and the interface block. The protocol
 * chooses the tables: "Астра" has one, and "Стрелец" has a local and a global table at their own
 * offsets. Encoding splits a list, reads each item with LeadingInt and packs it into two bytes per
 * entry. Decoding turns every entry of the table back into one number and joins the numbers with
 * commas.
 */
#include "common/codecs/RadioTables.h"

#include <string>
#include <vector>

#include "base/Config.h"
#include "base/TextHelpers.h"

namespace BlockCodecs {

namespace {

constexpr uint8_t kStreletsEntryUsed = 0x80;

std::vector<std::string> ListItems(const CParameterAccess& params, int parameter) {
    return SplitText(params.GetValue(parameter), ",");
}

template <typename EntryFn>
std::string JoinEntries(std::span<const uint8_t> table, size_t entries, EntryFn entryValue) {
    std::string list;
    for (size_t k = 0; k < entries; ++k) {
        if (k != 0) {
            list += ',';
        }
        list += std::to_string(entryValue(table[2 * k], table[2 * k + 1]));
    }
    return list;
}

void EncodeAstra(const CParameterAccess& params, std::span<uint8_t> table) {
    std::vector<std::string> items = ListItems(params, kAstraTableParameter);
    // Items past the table's capacity are dropped. Entries after the end of the list keep the
    // bytes the caller gave the block.
    for (size_t k = 0; k < items.size() && k < kAstraEntries; ++k) {
        int32_t item = LeadingInt(items[k]);
        int32_t partition = (item >> 16) & 0x0F;
        int32_t receiver = (item >> 24) & 0x0F;
        table[2 * k] = static_cast<uint8_t>(item);
        // Example: item 0x03020105 gives partition 2 and receiver 3, so the bytes are 0x05 and
        // 0x32. Bits 8 to 15 of the sensor number are lost.
        table[2 * k + 1] = static_cast<uint8_t>(partition + 16 * receiver);
    }
}

int32_t AstraItem(uint8_t low, uint8_t high) {
    // Reverses the packing: bytes 0x05 and 0x32 give 0x03020005, so an item whose sensor number is
    // above 255 does not come back unchanged.
    return ((high >> 4) << 24) | ((high & 0x0F) << 16) | low;
}

void EncodeStrelets(const CParameterAccess& params, int parameter, std::span<uint8_t> table,
                    size_t entries) {
    std::vector<std::string> items = ListItems(params, parameter);
    for (size_t k = 0; k < items.size() && k < entries; ++k) {
        int32_t item = LeadingInt(items[k]);
        // A negative item writes nothing, so the entry keeps whatever the block held; a zeroed
        // block leaves it 0, 0.
        if (item >= 0) {
            table[2 * k] = kStreletsEntryUsed;
            // Only the low 8 bits are kept: item 300 is stored as 44.
            table[2 * k + 1] = static_cast<uint8_t>(item);
        }
    }
}

int32_t StreletsItem(uint8_t flags, uint8_t number) {
    return (flags & kStreletsEntryUsed) != 0 ? number : -1;
}

}  // namespace

void EncodeRadioTables(const CParameterAccess& params, int protocol,
                       std::span<uint8_t, kInterfaceBlockSize> block) {
    std::span<uint8_t> bytes = block;
    if (protocol == kRadioProtocolAstra) {
        EncodeAstra(params, bytes.subspan(kAstraOffset, 2 * kAstraEntries));
    } else if (protocol == kRadioProtocolStrelets) {
        EncodeStrelets(params, kStreletsLocalParameter,
                       bytes.subspan(kStreletsLocalOffset, 2 * kStreletsLocalEntries),
                       kStreletsLocalEntries);
        EncodeStrelets(params, kStreletsGlobalParameter,
                       bytes.subspan(kStreletsGlobalOffset, 2 * kStreletsGlobalEntries),
                       kStreletsGlobalEntries);
    }
}

void DecodeRadioTables(CParameterAccess& params, int protocol,
                       std::span<const uint8_t, kInterfaceBlockSize> block) {
    std::span<const uint8_t> bytes = block;
    if (protocol == kRadioProtocolAstra) {
        params.SetValue(kAstraTableParameter,
                        JoinEntries(bytes.subspan(kAstraOffset), kAstraEntries, AstraItem));
    } else if (protocol == kRadioProtocolStrelets) {
        params.SetValue(kStreletsLocalParameter, JoinEntries(bytes.subspan(kStreletsLocalOffset),
                                                             kStreletsLocalEntries, StreletsItem));
        params.SetValue(kStreletsGlobalParameter,
                        JoinEntries(bytes.subspan(kStreletsGlobalOffset), kStreletsGlobalEntries,
                                    StreletsItem));
    }
}

}  // namespace BlockCodecs
