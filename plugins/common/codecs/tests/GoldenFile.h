#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A golden block written by hand: the parameters a block is built from and every byte of the
// block, each line annotated with the field it comes from.
//
//   # free text                 comment
//   codec tcpip145              which block codec the file is for
//   size 256                    block size in bytes
//   set 4353 25                 a parameter and its value text (the rest of the line, may be empty)
//   back 515 ;P.0=...           the value parsing the block gives, where it differs from `set`
//   ignored 4354                a parameter of the fixture that the block does not carry
//   notify 145                  parsing reports parameter 257 with this write code
//   password Пароль1234         the password a password block is built with
//   defaultpin 0000             the default SIM PIN the block is built with
//   10: 01 00 00 0A | text      bytes from a hexadecimal offset; the text after "|" names the
//                               field. Bytes no line names are zero.
struct GoldenFile {
    std::string name;
    std::string codec;
    size_t size = 0;
    std::vector<std::pair<int, std::string>> parameters;  // in file order
    std::map<int, std::string> parsedBack;
    std::set<int> ignored;
    std::optional<int> notifyCode;
    std::optional<std::string> password;
    std::optional<std::string> defaultPin;
    std::vector<uint8_t> bytes;

    // The value that parsing the block must leave in a parameter of the fixture.
    std::string ExpectedAfterParse(int id) const;
};

// Reads a golden file; on a malformed line the error names the file and the line.
bool ReadGoldenFile(const std::string& path, GoldenFile& file, std::string& error);
// The golden files of a folder, in name order.
std::vector<std::string> ListGoldenFiles(const std::string& folder);
