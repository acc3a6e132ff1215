#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "codecs/ParameterValues.h"

namespace panel {

// Little-endian numbers of 1, 2 or 4 bytes inside a block.
void PutLE(std::span<uint8_t> block, size_t offset, size_t width, uint32_t value);
uint32_t GetLE(std::span<const uint8_t> block, size_t offset, size_t width);

// The first step of every builder: false, and nothing written, when the buffer is smaller than
// the block; otherwise the block's bytes are cleared.
bool PrepareBlock(std::span<uint8_t> buffer, size_t size);

// The first step of every parser: the answer copied into a zeroed block of the full size, so a
// short answer reads as zeros and a long one is never read beyond the block.
std::vector<uint8_t> CopyAnswer(std::span<const uint8_t> answer, size_t size);

// A number field of a block bound to a parameter, or a constant.
enum class FieldRule : uint8_t {
    Value,     // the parameter's number; read back as unsigned decimal text
    Negated,   // 1 when the parameter is 0, else 0; read back the same way
    Constant,  // a fixed number; not read back
};

struct BlockField {
    uint16_t offset;
    uint8_t width;  // 1, 2 or 4 bytes
    FieldRule rule;
    int source;  // the parameter id, or the constant
};

constexpr BlockField ByteField(uint16_t offset, int id) {
    return {offset, 1, FieldRule::Value, id};
}
constexpr BlockField WordField(uint16_t offset, int id) {
    return {offset, 2, FieldRule::Value, id};
}
constexpr BlockField NegatedField(uint16_t offset, int id) {
    return {offset, 1, FieldRule::Negated, id};
}
constexpr BlockField ConstantField(uint16_t offset, int value, uint8_t width = 1) {
    return {offset, width, FieldRule::Constant, value};
}
inline constexpr uint8_t kFrameMarker = 0xAA;
constexpr BlockField MarkerField() {
    return ConstantField(0, kFrameMarker);
}

void WriteFields(std::span<const BlockField> fields, const IParameterValues& values,
                 std::span<uint8_t> block);
void ReadFields(std::span<const BlockField> fields, IParameterValues& values,
                std::span<const uint8_t> block);

// A block made of number fields only.
struct FieldBlock {
    size_t size;
    std::span<const BlockField> fields;
};
bool BuildFieldBlock(const FieldBlock& layout, const IParameterValues& values,
                     std::span<uint8_t> buffer, uint32_t& length);
bool ParseFieldBlock(const FieldBlock& layout, IParameterValues& values,
                     std::span<const uint8_t> answer, uint32_t& length);

// A text field in windows-1251: at most `maxBytes` bytes of the converted text, the rest of the
// field zero (the field must have been cleared).
void WriteTextField(std::string_view text, std::span<uint8_t> field, size_t maxBytes);
// The field's text up to its first zero byte or its full width, as UTF-8.
std::string ReadTextField(std::span<const uint8_t> field);

}  // namespace panel
