/*
 * Panel block codecs driven by tables of number fields. A builder clears the buffer, then writes
 * each field as a little-endian number taken from a parameter, from its negation or from a
 * constant. A parser copies the answer into a zeroed full-size block and reads each non-constant
 * field back into its parameter. Text fields are converted between UTF-8 and windows-1251 around
 * the raw bytes.
 */
#include "codecs/BlockFields.h"

#include <algorithm>

#include "base/Cp1251.h"
#include "codecs/NumberText.h"

namespace panel {

// The least significant byte comes first, and a width below 4 keeps only the low bytes. For
// example, 0x1234 at offset 4 with width 2 gives block[4]=0x34 and block[5]=0x12, and 300 in one
// byte becomes 44. The caller must keep offset + width within the block.
void PutLE(std::span<uint8_t> block, size_t offset, size_t width, uint32_t value) {
    for (size_t i = 0; i < width; ++i) {
        block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Reassembles the bytes in the same order, so 0x34, 0x12 give 0x1234; with width 1 the result
// never exceeds 255.
uint32_t GetLE(std::span<const uint8_t> block, size_t offset, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
    }
    return value;
}

bool PrepareBlock(std::span<uint8_t> buffer, size_t size) {
    if (buffer.size() < size) {
        return false;
    }
    std::fill_n(buffer.begin(), size, uint8_t{0});
    return true;
}

std::vector<uint8_t> CopyAnswer(std::span<const uint8_t> answer, size_t size) {
    std::vector<uint8_t> block(size, 0);
    std::copy_n(answer.begin(), std::min(answer.size(), size), block.begin());
    return block;
}

void WriteFields(std::span<const BlockField> fields, const IParameterValues& values,
                 std::span<uint8_t> block) {
    for (const BlockField& field : fields) {
        uint32_t number = 0;
        switch (field.rule) {
            case FieldRule::Value:
                number = static_cast<uint32_t>(GetInt(values, field.source));
                break;
            case FieldRule::Negated:
                // A parameter of 0 sends 1, and any other value sends 0.
                number = GetInt(values, field.source) == 0 ? 1 : 0;
                break;
            case FieldRule::Constant:
                number = static_cast<uint32_t>(field.source);
                break;
        }
        // Fields are written in table order, so a later field that overlaps an earlier one
        // overwrites its bytes.
        PutLE(block, field.offset, field.width, number);
    }
}

void ReadFields(std::span<const BlockField> fields, IParameterValues& values,
                std::span<const uint8_t> block) {
    for (const BlockField& field : fields) {
        uint32_t number = GetLE(block, field.offset, field.width);
        switch (field.rule) {
            case FieldRule::Value:
                SetInt(values, field.source, number);
                break;
            case FieldRule::Negated:
                // The inverse of the negation on writing: a stored 0 sets the parameter to 1, and
                // anything else sets it to 0.
                SetInt(values, field.source, number == 0 ? 1 : 0);
                break;
            case FieldRule::Constant:
                // Constants such as the frame marker are sent but never stored.
                break;
        }
    }
}

bool BuildFieldBlock(const FieldBlock& layout, const IParameterValues& values,
                     std::span<uint8_t> buffer, uint32_t& length) {
    if (!PrepareBlock(buffer, layout.size)) {
        return false;
    }
    WriteFields(layout.fields, values, buffer);
    length = static_cast<uint32_t>(layout.size);
    return true;
}

bool ParseFieldBlock(const FieldBlock& layout, IParameterValues& values,
                     std::span<const uint8_t> answer, uint32_t& length) {
    // Parsing works on the padded copy, so field offsets may lie beyond a short answer; the length
    // reports the block size, not the answer's size.
    std::vector<uint8_t> block = CopyAnswer(answer, layout.size);
    ReadFields(layout.fields, values, block);
    length = static_cast<uint32_t>(layout.size);
    return true;
}

void WriteTextField(std::string_view text, std::span<uint8_t> field, size_t maxBytes) {
    std::string bytes = Utf8ToCp1251(text);
    // Truncation counts converted bytes and is bounded by both the limit and the field; the
    // remaining bytes keep the zeros left by clearing.
    size_t count = std::min({bytes.size(), maxBytes, field.size()});
    std::copy_n(bytes.begin(), count, field.begin());
}

std::string ReadTextField(std::span<const uint8_t> field) {
    return ReadCp1251Field(field.data(), field.size());
}

}  // namespace panel
