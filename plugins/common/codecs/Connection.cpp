/*
 * Converts between the 16-byte connection record and its ";"-list text. Parsing zeroes the record,
 * then fills the address, the first port and three single bytes from keys P.0 to P.4. Formatting
 * reads the same offsets back into those keys, in key order.
 */
#include "common/codecs/Connection.h"

#include <algorithm>

#include "base/Config.h"
#include "common/codecs/FieldValues.h"
#include "common/codecs/KeyValueList.h"

namespace BlockCodecs {

namespace {

int32_t ReadKey(std::string_view text, std::string_view key) {
    return LeadingInt(GetListValueOr(text, key, ""));
}

}  // namespace

void ParseConnection(std::string_view text, std::span<uint8_t, kConnectionSize> record) {
    std::fill(record.begin(), record.end(), 0);
    // ParseIpv4 leaves this value on a missing or invalid P.0, so such an address is stored as
    // 255.255.255.255.
    uint32_t address = 0xFFFFFFFF;
    ParseIpv4(GetListValueOr(text, "P.0", ""), address);
    PutLe(record.subspan(0, 4), address);
    int32_t firstPort = ReadKey(text, "P.1");
    // PutLe writes only two bytes here, so a first port above 65535 keeps only its low 16 bits.
    PutLe(record.subspan(4, 2), static_cast<uint32_t>(firstPort));
    // A last port below the first wraps around, as the device counts in 8 bits.
    record[6] = static_cast<uint8_t>(static_cast<uint32_t>(ReadKey(text, "P.2")) -
                                     static_cast<uint32_t>(firstPort));
    record[8] = static_cast<uint8_t>(ReadKey(text, "P.3"));
    record[7] = static_cast<uint8_t>(ReadKey(text, "P.4"));
}

std::string FormatConnection(std::span<const uint8_t, kConnectionSize> record) {
    uint32_t firstPort = GetLe(record.subspan(4, 2));
    std::string text;
    AppendKeyValue(text, "P.0", FormatIpv4(GetLe(record.subspan(0, 4))));
    AppendKeyValue(text, "P.1", std::to_string(firstPort));
    // The count is added back without wrapping: first 5000 and byte 6 = 3 give 5003, while a
    // wrapped 0xFF for first 10 and last 9 formats as 265.
    AppendKeyValue(text, "P.2", std::to_string(firstPort + record[6]));
    AppendKeyValue(text, "P.3", std::to_string(record[8]));
    AppendKeyValue(text, "P.4", std::to_string(record[7]));
    return text;
}

}  // namespace BlockCodecs
