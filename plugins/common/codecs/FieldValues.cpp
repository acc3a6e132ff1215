/*
 * Converts value texts to block fields and back without depending on the locale. Fractions use
 * from_chars and to_chars, and addresses use inet_aton. Little-endian numbers are built with byte
 * loops, and texts pass through windows-1251 conversion.
 */
#include "common/codecs/FieldValues.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/Cp1251.h"

namespace BlockCodecs {

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string_view SkipLeadingBlanks(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

}  // namespace

double ReadFraction(std::string_view text) {
    text = SkipLeadingBlanks(text);
    // from_chars does not accept a leading '+', so it is removed here: "+7.5" reads 7.5.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that cannot continue the number, so "12,5" reads 12 and
    // a text with no number reads 0.
    return result.ec == std::errc() ? value : 0.0;
}

std::string FormatFraction(double value) {
    // 400 bytes holds fixed notation of the largest double: about 309 integer digits, plus the
    // sign, the point and six decimals.
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

bool ParseIpv4(std::string_view text, uint32_t& address) {
    // inet_aton needs a null-terminated string, and a string_view need not end in one.
    const std::string terminated(text);
    in_addr parsed{};
    if (inet_aton(terminated.c_str(), &parsed) == 0) {
        return false;
    }
    // s_addr is in network order; ntohl turns it into a·2^24 + b·2^16 + c·2^8 + d.
    address = ntohl(parsed.s_addr);
    return true;
}

std::string FormatIpv4(uint32_t address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24) {
            text += '.';
        }
        text += std::to_string((address >> shift) & 0xFF);
    }
    return text;
}

void PutLe(std::span<uint8_t> field, uint32_t value) {
    for (size_t i = 0; i < field.size() && i < 4; ++i) {
        field[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t GetLe(std::span<const uint8_t> field) {
    uint32_t value = 0;
    for (size_t i = 0; i < field.size() && i < 4; ++i) {
        value |= uint32_t{field[i]} << (8 * i);
    }
    return value;
}

void PutText(std::span<uint8_t> field, std::string_view text, size_t maxChars) {
    std::string bytes = Utf8ToCp1251(text);
    // Copies the smallest of the three lengths and writes no terminator, so the zeroed field
    // supplies the end of the text.
    std::memcpy(field.data(), bytes.data(), std::min({bytes.size(), maxChars, field.size()}));
}

std::string GetText(std::span<const uint8_t> field) {
    return ReadCp1251Field(field.data(), field.size());
}

}  // namespace BlockCodecs
