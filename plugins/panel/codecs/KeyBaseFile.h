#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The key base of a partition as a file: one line per key entry in slot order, each the entry's
// value (KEY, ";", OWNER) followed by CR LF, no header. Files are written in windows-1251 and
// read from windows-1251 or UTF-8. The file is outside input: an import takes it only when every
// line is an entry the key base page could have stored itself.

// Files larger than this are not read.
inline constexpr size_t kKeyFileSizeLimit = 64536;
// The most characters an owner may have (the owner cell of the key base page takes no more).
inline constexpr size_t kKeyOwnerMaxChars = 64;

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

// Whether a value is an entry the page could have stored: empty, or KEY ";" OWNER where KEY is
// empty or a valid key (in password mode: a key that a password encodes to) and OWNER has at
// most kKeyOwnerMaxChars characters and no line break.
bool IsStorableKeyEntry(std::string_view value, KeyEntryMode mode);

// The file's bytes for these entry values.
std::string FormatKeyBaseFile(const std::vector<std::string>& values);

struct KeyBaseImport {
    bool accepted = false;
    size_t badLine = 0;               // the first line that is no entry (from 1); 0 when accepted
    std::vector<std::string> values;  // the entries of the first `slots` lines, as UTF-8
};
// Reads a file's bytes (up to the first zero byte) into at most `slots` entry values; refused as
// a whole when any line is no storable entry. A file that is valid UTF-8 as a whole is read as
// UTF-8, any other as windows-1251 (Russian windows-1251 text is practically never valid UTF-8).
KeyBaseImport ParseKeyBaseFile(std::string_view bytes, size_t slots, KeyEntryMode mode);

enum class KeyFileRead { Ok, CannotOpen, TooLarge };
// Reads a whole file of at most `limit` bytes.
KeyFileRead ReadKeyBaseFile(const std::string& path, std::string& bytes,
                            size_t limit = kKeyFileSizeLimit);
// Writes the file atomically; a new file gets the mode 0600 since it holds keys and passwords.
// False with a readable reason when it cannot be written.
bool WriteKeyBaseFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace panel
