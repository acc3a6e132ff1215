#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Conversions between parameter value texts and the numbers, texts and addresses of a device
// block. Everything is independent of the locale.
namespace BlockCodecs {

// Numbers of a value text are read with LeadingInt (base/Config.h): the leading decimal number,
// 0 for none, clamped to the 32-bit range.

// The leading decimal number with a fraction ("12.5"), 0 for none; the decimal point is always ".".
double ReadFraction(std::string_view text);
// Six decimals, such as "0.000000" or "12.500000".
std::string FormatFraction(double value);

// An IPv4 address text converted as inet_addr does, to the number a·2^24 + b·2^16 + c·2^8 + d:
// the forms a.b.c.d, a.b.c (c fills the low 16 bits), a.b (b the low 24 bits) and a, each part
// decimal, octal with a leading 0 or hexadecimal with 0x; a blank ends the address and what
// follows it is not read. False when the text is no such address (a leading blank, a part out of
// its range, any other character).
bool ParseIpv4(std::string_view text, uint32_t& address);
std::string FormatIpv4(uint32_t address);

// Little-endian numbers of a block.
void PutLe(std::span<uint8_t> field, uint32_t value);  // the low field.size() bytes
uint32_t GetLe(std::span<const uint8_t> field);

// Writes at most `maxChars` windows-1251 bytes of a UTF-8 text into the start of a field that
// has been zeroed; the bytes after the text stay zero.
void PutText(std::span<uint8_t> field, std::string_view text, size_t maxChars);
// The windows-1251 text of a field up to its first zero byte, or the whole field when it has
// none, as UTF-8.
std::string GetText(std::span<const uint8_t> field);

}  // namespace BlockCodecs
