#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/codecs/ParameterAccess.h"

// A device configuration block described as a table of fields, and the one routine pair that
// builds every such block from the parameters and takes an answer apart into them.
//
// Building fills the whole block with zero bytes first, so every byte that no field names is 0;
// numbers are little-endian and come from the value's leading decimal number (LeadingInt), cut to
// the field's width. Parsing copies the answer into a zeroed block of the full size first, so a
// short answer reads as zeros and nothing outside the block is ever read; texts are read at most to
// their field's width.
namespace BlockCodecs {

inline constexpr uint8_t kBlockMarker = 0xAA;
// The PIN that the 160-byte SIM block sends for an empty PIN parameter, unless the program's
// configuration names another.
inline constexpr std::string_view kDefaultSimPin = "8461";

enum class FieldKind : uint8_t {
    kUnsigned,          // number of `width` bytes; read back as 0 to 2^(8·width) - 1
    kSigned,            // number of `width` bytes; read back as a signed number
    kText,              // windows-1251 text of at most `limit` characters (0: width - 1)
    kPin,               // text of up to `width` characters that needs no zero byte; an empty
                        // value sends the default PIN
    kFraction,          // 32-bit IEEE number from a decimal text with a fraction; read back
                        // with six decimals
    kIpv4,              // address a.b.c.d stored as d c b a; an invalid text as 255.255.255.255
    kIpv4OrZero,        // the same, but an address that does not convert is sent as 0
    kConnection,        // 16-byte connection record (Connection.h)
    kMinutesAsSeconds,  // 2 bytes: the value in minutes times 60; read back as whole minutes
    kPortCount,         // 1 byte: last port (`parameter`) minus first port (parameter `limit`)
                        // when that is 1 to 10, else 0; read back as first port plus the byte
    kSuppressionOff,    // 1 byte: 1 when the value reads 0, else 0; read back as "1" or "0"
    kRadioTables,       // the radio-system tables of the 1024-byte interface block, for the
                        // protocol in byte 1 (RadioTables.h)
};

struct Field {
    FieldKind kind;
    uint16_t offset;
    uint16_t width;
    int parameter;
    int limit = 0;  // kText: most characters; kPortCount: the first-port parameter
};

struct BlockLayout {
    uint16_t size;
    bool marker;        // 0xAA at offset 0 when built; never checked when parsed
    int channelOffset;  // offset of the channel byte, -1 for none
    int channelBit;     // bit of parameter 257 that the channel byte carries
    int writeCode;      // the write command of the block, reported when parsing changes 257
    std::span<const Field> fields;
};

struct EncodeOptions {
    std::string_view defaultSimPin = kDefaultSimPin;
};

// Builds the block into the start of `buffer`; false, with nothing written, when the buffer is
// smaller than the block. Sets `*length` (when given) to the block size.
bool EncodeBlock(const BlockLayout& layout, const CParameterAccess& params,
                 std::span<uint8_t> buffer, uint32_t* length, const EncodeOptions& options = {});
// Stores every field of the answer into its parameter, and the channel byte into parameter 257
// with notification. Sets `*length` (when given) to the block size. Parsing never fails.
void DecodeBlock(const BlockLayout& layout, CParameterAccess& params,
                 std::span<const uint8_t> answer, uint32_t* length);

}  // namespace BlockCodecs
