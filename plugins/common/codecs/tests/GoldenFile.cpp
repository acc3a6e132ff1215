/*
 * Loads golden block files written by hand. Each line is matched on its first word to fill one
 * GoldenFile field. Byte lines write hexadecimal bytes at offsets into a block sized by an earlier
 * "size" line, and a matching vector of flags rejects a byte named twice. Exceptions from number
 * conversion become an error text naming the file.
 */
#include "GoldenFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/TextHelpers.h"

namespace {

// Splits "word rest" at the first blank; rest is everything after that blank.
void SplitFirstWord(const std::string& line, std::string& word, std::string& rest) {
    // With no blank, npos makes word the whole line and rest empty.
    size_t blank = line.find(' ');
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

bool ReadId(const std::string& text, int& id, std::string& value) {
    std::string idText;
    SplitFirstWord(text, idText, value);
    // A line with only an id gives an empty value, as "set" allows.
    return ParseInt(idText, id);
}

bool ReadByteLine(const std::string& line, std::vector<uint8_t>& bytes, std::vector<bool>& named,
                  std::string& error) {
    size_t colon = line.find(':');
    std::string data = line.substr(colon + 1);
    // The text after "|" only names the field and is dropped.
    data = data.substr(0, data.find('|'));
    // The offset is hexadecimal; stoul throws on a text with no number, and ReadGoldenFile turns
    // that into an error.
    size_t offset = std::stoul(line.substr(0, colon), nullptr, 16);
    std::istringstream stream(data);
    std::string token;
    while (stream >> token) {
        uint8_t value = 0;
        // Each token must be exactly two hex digits, and tokens fill consecutive offsets: "10: 01
        // 00 00 0A" writes offsets 0x10 to 0x13.
        if (token.size() != 2 || !HexToBytes(token, &value, 1)) {
            error = "bad byte '" + token + "'";
            return false;
        }
        if (offset >= bytes.size()) {
            error = "byte past the end of the block";
            return false;
        }
        if (named[offset]) {
            error = "byte " + std::to_string(offset) + " named twice";
            return false;
        }
        named[offset] = true;
        bytes[offset++] = value;
    }
    return true;
}

}  // namespace

std::string GoldenFile::ExpectedAfterParse(int id) const {
    // A "back" line wins; otherwise the first "set" line for the id in file order; otherwise
    // empty.
    auto back = parsedBack.find(id);
    if (back != parsedBack.end()) {
        return back->second;
    }
    for (const auto& [parameter, value] : parameters) {
        if (parameter == id) {
            return value;
        }
    }
    return {};
}

namespace {

bool ReadGoldenLines(const std::string& path, GoldenFile& file, std::string& error) {
    std::ifstream stream(path);
    if (!stream) {
        error = path + ": cannot be read";
        return false;
    }
    file.name = std::filesystem::path(path).stem().string();
    std::vector<bool> named;
    std::string line;
    int lineNumber = 0;
    while (std::getline(stream, line)) {
        ++lineNumber;
        // Removes a trailing carriage return so that files with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string word;
        std::string rest;
        SplitFirstWord(line, word, rest);
        std::string lineError;
        int id = 0;
        std::string value;
        if (line.empty() || line[0] == '#') {
            continue;
        } else if (word == "codec") {
            file.codec = rest;
        } else if (word == "size") {
            // Reassigns the block and the flags, so byte lines must come after the size, and a
            // second size line drops the bytes read so far.
            file.size = std::stoul(rest);
            file.bytes.assign(file.size, 0);
            named.assign(file.size, false);
        } else if (word == "set" && ReadId(rest, id, value)) {
            file.parameters.emplace_back(id, value);
        } else if (word == "back" && ReadId(rest, id, value)) {
            file.parsedBack[id] = value;
        } else if (word == "ignored" && ParseInt(rest, id)) {
            file.ignored.insert(id);
        } else if (word == "notify" && ParseInt(rest, id)) {
            file.notifyCode = id;
        } else if (word == "password") {
            file.password = rest;
        } else if (word == "defaultpin") {
            file.defaultPin = rest;
        } else if (line.find(':') != std::string::npos && !file.bytes.empty()) {
            if (ReadByteLine(line, file.bytes, named, lineError)) {
                continue;
            }
        } else {
            lineError = "not understood";
        }
        if (!lineError.empty()) {
            error = path + ":" + std::to_string(lineNumber) + ": " + lineError;
            return false;
        }
    }
    if (file.codec.empty() || file.size == 0) {
        error = path + ": codec or size missing";
        return false;
    }
    return true;
}

}  // namespace

bool ReadGoldenFile(const std::string& path, GoldenFile& file, std::string& error) {
    try {
        return ReadGoldenLines(path, file, error);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
}

std::vector<std::string> ListGoldenFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".hex") {
            files.push_back(entry.path().string());
        }
    }
    // directory_iterator gives no defined order, so the paths are sorted to keep the tests in a
    // fixed order.
    std::sort(files.begin(), files.end());
    return files;
}
