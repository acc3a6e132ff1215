#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The windows-1251 codec: every text inside the program is UTF-8; windows-1251 bytes appear
// only where a device, the station server or a stored file needs them. Characters that
// windows-1251 lacks become '?'. The byte 0x98, which has no character, maps to U+0098 and
// back, so every byte survives a round trip.

std::string Cp1251ToUtf8(std::string_view bytes);
// Invalid UTF-8 sequences become '?'.
std::string Utf8ToCp1251(std::string_view text);
// False (and `out` untouched) when the text is not valid UTF-8.
bool TryUtf8ToCp1251(std::string_view text, std::string& out);
// Whether the text is valid UTF-8 and windows-1251 has every character of it.
bool FitsCp1251(std::string_view text);

// The length of the valid UTF-8 character that starts at text[pos]; 0 when none starts there.
size_t Utf8CharLength(std::string_view text, size_t pos);
// The same, with the character's code point in `cp`.
size_t DecodeUtf8Char(std::string_view text, size_t pos, uint32_t& cp);
// The windows-1251 byte of a character (0x98 for U+0098); false when windows-1251 lacks it.
bool Cp1251ByteOf(uint32_t cp, char& byte);
// Appends one windows-1251 byte as its UTF-8 character.
void AppendCp1251AsUtf8(std::string& out, char byte);
// Makes a text valid UTF-8 in one pass: every byte that starts no valid UTF-8 character is taken
// as the windows-1251 character it is. Valid texts stay as they are; whether anything changed.
bool RepairUtf8(std::string& text);

// In-place conversions; the text stays unchanged when it cannot be converted.
void AnsiToUtf8(std::string& text);
void Utf8ToAnsi(std::string& text);
// UTF-16 text to the program's text encoding (UTF-8); null when either pointer is null.
// `out` holds at most capacity - 1 bytes, cut at a character boundary, and a zero.
char* WideToAnsi(const char16_t* text, char* out, size_t capacity);

// Writes a UTF-8 text into a fixed field of `size` bytes as windows-1251: at most size - 1
// bytes, the rest of the field zero.
void WriteCp1251Field(std::string_view text, uint8_t* field, size_t size);
// Reads a windows-1251 field up to its first zero byte or its full width, as UTF-8.
std::string ReadCp1251Field(const uint8_t* field, size_t size);

// The longest prefix of a UTF-8 text of at most maxBytes bytes that ends at a character boundary.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// Lower-cases ASCII and Cyrillic letters of a UTF-8 text, independent of any locale.
void ToLowerRussian(std::string& text);
