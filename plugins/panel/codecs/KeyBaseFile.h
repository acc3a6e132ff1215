#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The key base of a partition as a file: one line per key entry in slot order, each the entry's
// value (KEY, ";", OWNER) followed by CR LF, no header. Files are written in windows-1251, or in
// UTF-8 when windows-1251 bytes would not read back as written, and read from either; every file
// written reads back to the entries it was written from. An import takes the lines as they
// stand: an entry whose key the device cannot take is stored as text and goes out as an empty
// slot.

// Files larger than this are not read.
inline constexpr size_t kKeyFileSizeLimit = 64536;

// What the key column of the key base page holds.
enum class KeyEntryMode {
    Keys,       // electronic keys: 16 hexadecimal digits with a valid CRC-8
    Passwords,  // keypad passwords, stored as keys of the family 01
};

struct KeyEntry {
    std::string key;
    std::string owner;
};
// KEY is the text before the first ";", OWNER the text after it; without a ";" both are empty.
KeyEntry SplitKeyEntry(std::string_view value);

// Whether a value holds a valid key or none: empty, or KEY ";" OWNER where KEY is empty or 16
// hexadecimal digits with a valid CRC-8. The owner may be any text.
bool IsValidKeyEntry(std::string_view value);

// The file's bytes for these entry values: windows-1251 when it has every character of them and
// the bytes read back as written, else UTF-8.
std::string FormatKeyBaseFile(const std::vector<std::string>& values);

struct KeyBaseImport {
    std::vector<std::string> values;   // the first `slots` lines as they stand, as UTF-8
    std::vector<size_t> invalidLines;  // those of them (numbered from 1) that hold no valid key
};
// Reads a file's text (up to the first zero byte) into at most `slots` entry values. A line ends
// at CR LF, LF or CR, so no value holds a line break. A file that is valid UTF-8 as a whole is
// read as UTF-8, any other as windows-1251 (Russian windows-1251 text is practically never valid
// UTF-8).
KeyBaseImport ParseKeyBaseFile(std::string_view bytes, size_t slots);

enum class KeyFileRead { Ok, CannotOpen, TooLarge, NotText };
// Reads the text of a whole regular file of at most `limit` bytes, without the UTF-8 byte order
// mark it may begin with; CannotOpen leaves errno telling why (a folder, a named pipe or a device
// is refused without being opened), and so does NotText, for a file that is not text (UTF-16 or
// a zero byte; base/TextFileBytes.h), with the file's bytes in `bytes` for NotTextReason.
KeyFileRead ReadKeyBaseFile(const std::string& path, std::string& bytes,
                            size_t limit = kKeyFileSizeLimit);
// Writes the file atomically; a new file gets the mode 0600 since it holds keys and passwords.
// False with a readable reason when it cannot be written.
bool WriteKeyBaseFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace panel
