/*
 * Builds device configuration blocks from parameters and takes answers apart into parameters,
 * driven by BlockLayout field tables. EncodeBlock zeroes the block, then writes the marker, the
 * channel byte and each field in table order through EncodeField. DecodeBlock copies the answer
 * into a zeroed buffer of full size, stores the channel byte, then stores each field through
 * DecodeField. A port-count field reads a second parameter when encoding, and on decoding it reads
 * the first-port field from the same block.
 */
#include "common/codecs/BlockLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/Config.h"
#include "common/codecs/ChannelBits.h"
#include "common/codecs/Connection.h"
#include "common/codecs/FieldValues.h"
#include "common/codecs/RadioTables.h"

namespace BlockCodecs {

namespace {

constexpr uint32_t kInvalidAddress = 0xFFFFFFFF;
constexpr int32_t kMaxPortCount = 10;

// A value larger than the float range becomes a signed infinity before any narrowing is done. For
// example, 1e40 gives +inf, stored as 0x7F800000. A NaN result stays a quiet NaN.
uint32_t EncodeFraction(std::string_view text) {
    double value = ReadFraction(text);
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float single = std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        single = value < 0 ? -kInfinity : kInfinity;
    } else if (!std::isnan(value)) {
        single = static_cast<float>(value);
    }
    return std::bit_cast<uint32_t>(single);
}

uint32_t EncodeAddress(std::string_view text, bool invalidAsZero) {
    uint32_t address = kInvalidAddress;
    ParseIpv4(text, address);
    return invalidAsZero && address == kInvalidAddress ? 0 : address;
}

// The radio tables lie at fixed places of the 1024-byte interface block; only a layout of that
// size may name them.
bool IsInterfaceBlock(std::span<const uint8_t> block) {
    // A radio-table field in a block of any other size is skipped silently, both when building and
    // when parsing.
    return block.size() == kInterfaceBlockSize;
}

// This is a linear search that returns the first field carrying the parameter, or nullptr when no
// field does.
const Field* FindField(const BlockLayout& layout, int parameter) {
    for (const Field& field : layout.fields) {
        if (field.parameter == parameter) {
            return &field;
        }
    }
    return nullptr;
}

void EncodeField(const Field& field, const CParameterAccess& params, std::span<uint8_t> block,
                 const EncodeOptions& options) {
    // The table must keep offset plus width within the layout size, because subspan requires it.
    std::span<uint8_t> bytes = block.subspan(field.offset, field.width);
    std::string value = params.GetValue(field.parameter);
    switch (field.kind) {
        case FieldKind::kUnsigned:
        case FieldKind::kSigned:
            // Signed and unsigned fields encode the same way. For example, -1 in a 2-byte field
            // becomes FF FF.
            PutLe(bytes, static_cast<uint32_t>(LeadingInt(value)));
            break;
        case FieldKind::kText:
            // With a limit of 0, the last byte is left as the zero that the block was filled with,
            // so it ends the text. A 16-byte phone field holds 15 characters.
            PutText(bytes, value, field.limit != 0 ? field.limit : field.width - 1);
            break;
        case FieldKind::kPin:
            // A PIN may fill all its bytes and gets no terminating zero.
            PutText(bytes, value.empty() ? options.defaultSimPin : value, field.width);
            break;
        case FieldKind::kFraction:
            PutLe(bytes, EncodeFraction(value));
            break;
        case FieldKind::kIpv4:
        case FieldKind::kIpv4OrZero:
            PutLe(bytes, EncodeAddress(value, field.kind == FieldKind::kIpv4OrZero));
            break;
        case FieldKind::kConnection:
            ParseConnection(value, bytes.first<kConnectionSize>());
            break;
        case FieldKind::kMinutesAsSeconds:
            // The product is taken in 64 bits so that it cannot overflow. For example, 5 minutes
            // gives 300, written as 2C 01.
            PutLe(bytes, static_cast<uint32_t>(int64_t{LeadingInt(value)} * 60));
            break;
        case FieldKind::kPortCount: {
            // The limit field holds the first-port parameter. For example, ports 5000 to 5010 give
            // 10, and ports 5000 to 5011 give 0.
            int64_t count = int64_t{LeadingInt(value)} - LeadingInt(params.GetValue(field.limit));
            bytes[0] = count >= 1 && count <= kMaxPortCount ? static_cast<uint8_t>(count) : 0;
            break;
        }
        case FieldKind::kSuppressionOff:
            bytes[0] = LeadingInt(value) == 0 ? 1 : 0;
            break;
        case FieldKind::kRadioTables:
            if (IsInterfaceBlock(block)) {
                EncodeRadioTables(params, block[1], block.first<kInterfaceBlockSize>());
            }
            break;
    }
}

std::string DecodeSigned(std::span<const uint8_t> bytes) {
    // The shifts move the top byte's sign bit to bit 31 and then shift arithmetically back. For
    // example, FF FE reads as 0xFEFF and decodes to -257.
    int unused = 32 - 8 * static_cast<int>(std::min<size_t>(bytes.size(), 4));
    auto value = static_cast<int32_t>(GetLe(bytes) << unused) >> unused;
    return std::to_string(value);
}

void DecodeField(const BlockLayout& layout, const Field& field, CParameterAccess& params,
                 std::span<const uint8_t> block) {
    std::span<const uint8_t> bytes = block.subspan(field.offset, field.width);
    switch (field.kind) {
        case FieldKind::kUnsigned:
            params.SetValue(field.parameter, std::to_string(GetLe(bytes)));
            break;
        case FieldKind::kSigned:
            params.SetValue(field.parameter, DecodeSigned(bytes));
            break;
        case FieldKind::kText:
        case FieldKind::kPin:
            params.SetValue(field.parameter, GetText(bytes));
            break;
        case FieldKind::kFraction:
            params.SetValue(field.parameter, FormatFraction(std::bit_cast<float>(GetLe(bytes))));
            break;
        case FieldKind::kIpv4:
        case FieldKind::kIpv4OrZero:
            params.SetValue(field.parameter, FormatIpv4(GetLe(bytes)));
            break;
        case FieldKind::kConnection:
            params.SetValue(field.parameter, FormatConnection(bytes.first<kConnectionSize>()));
            break;
        case FieldKind::kMinutesAsSeconds:
            // Integer division drops leftover seconds, so 90 seconds reads back as "1".
            params.SetValue(field.parameter, std::to_string(GetLe(bytes) / 60));
            break;
        case FieldKind::kPortCount: {
            // The first port is read from the block itself, not from the parameters, so the order
            // of fields in the table does not matter. Without a first-port field, the byte alone
            // is stored.
            const Field* first = FindField(layout, field.limit);
            uint32_t firstPort =
                first != nullptr ? GetLe(block.subspan(first->offset, first->width)) : 0;
            params.SetValue(field.parameter, std::to_string(firstPort + bytes[0]));
            break;
        }
        case FieldKind::kSuppressionOff:
            params.SetValue(field.parameter, bytes[0] == 0 ? "1" : "0");
            break;
        case FieldKind::kRadioTables:
            if (IsInterfaceBlock(block)) {
                DecodeRadioTables(params, block[1], block.first<kInterfaceBlockSize>());
            }
            break;
    }
}

}  // namespace

bool EncodeBlock(const BlockLayout& layout, const CParameterAccess& params,
                 std::span<uint8_t> buffer, uint32_t* length, const EncodeOptions& options) {
    if (buffer.size() < layout.size) {
        return false;
    }
    std::span<uint8_t> block = buffer.first(layout.size);
    // Zeroing first keeps bytes that no field names at 0 and supplies the text terminators.
    std::fill(block.begin(), block.end(), 0);
    if (layout.marker) {
        block[0] = kBlockMarker;
    }
    if (layout.channelOffset >= 0) {
        // Fields are written after this byte, so a field placed at the channel offset would
        // overwrite it.
        block[layout.channelOffset] = IsChannelEnabled(params, layout.channelBit) ? 1 : 0;
    }
    for (const Field& field : layout.fields) {
        EncodeField(field, params, block, options);
    }
    if (length != nullptr) {
        *length = layout.size;
    }
    return true;
}

void DecodeBlock(const BlockLayout& layout, CParameterAccess& params,
                 std::span<const uint8_t> answer, uint32_t* length) {
    // A short answer reads as zeros, and any bytes past the layout size are ignored.
    std::vector<uint8_t> block(layout.size, 0);
    std::copy_n(answer.begin(), std::min(answer.size(), block.size()), block.begin());
    if (length != nullptr) {
        *length = layout.size;
    }
    if (layout.channelOffset >= 0) {
        SetChannelBit(params, layout.channelBit, block[layout.channelOffset] != 0, true,
                      layout.writeCode);
    }
    for (const Field& field : layout.fields) {
        DecodeField(layout, field, params, block);
    }
}

}  // namespace BlockCodecs
