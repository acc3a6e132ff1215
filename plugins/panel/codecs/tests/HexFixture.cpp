/*
 * Reads the hand-written hex fixtures. A fixture holds a "model" line, "set" and "expect" lines of
 * an id and a value, and data lines "OFFSET: bytes", where each offset must equal the number of
 * bytes read before it. Blank lines and lines starting with "#" are skipped, and a "#" later in a
 * data line ends its bytes. Tokens are two hex digits with an optional "*N" repeat count above
 * zero. Every bad token or offset adds a non-fatal test failure, and reading carries on with the
 * next line.
 */
#include "HexFixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Refuses any token that is not exactly two hex digits, such as "2" or "2C0".
bool ReadHexByte(std::string_view token, uint8_t& byte) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
    if (token.size() != 2 || error != std::errc() || end != token.data() + token.size()) {
        return false;
    }
    byte = static_cast<uint8_t>(value);
    return true;
}

// Appends the bytes of one token ("2C" or "00*16").
bool AppendToken(std::string_view token, std::vector<uint8_t>& bytes) {
    size_t star = token.find('*');
    uint8_t byte = 0;
    if (!ReadHexByte(token.substr(0, star), byte)) {
        return false;
    }
    size_t count = 1;
    if (star != std::string_view::npos) {
        std::string_view digits = token.substr(star + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // A zero count is refused, so "00*0" fails.
        if (error != std::errc() || end != digits.data() + digits.size() || count == 0) {
            return false;
        }
    }
    bytes.insert(bytes.end(), count, byte);
    return true;
}

bool AppendHex(std::string_view text, std::vector<uint8_t>& bytes) {
    std::istringstream tokens{std::string(text)};
    std::string token;
    while (tokens >> token) {
        // Stops at the first bad token; the bytes of earlier tokens stay appended.
        if (!AppendToken(token, bytes)) {
            ADD_FAILURE() << "bad hex token '" << token << "'";
            return false;
        }
    }
    return true;
}

// Splits "ID VALUE" at the first blank, so "257 3" gives {257, "3"} and a bare id gets an empty
// value. std::stoi throws on an id that is not a number.
std::pair<int, std::string> ReadAssignment(const std::string& rest) {
    size_t blank = rest.find(' ');
    int id = std::stoi(rest.substr(0, blank));
    return {id, blank == std::string::npos ? std::string() : rest.substr(blank + 1)};
}

}  // namespace

std::vector<uint8_t> HexBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    AppendHex(text, bytes);
    return bytes;
}

HexFixture LoadHexFixture(const std::string& name) {
    HexFixture fixture;
    std::ifstream file(std::string(PANEL_GOLDEN_DIR) + "/" + name);
    if (!file) {
        ADD_FAILURE() << "cannot open fixture " << name;
        return fixture;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        std::string where = name + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // rfind with position 0 matches only at the start, so this is a prefix test.
        if (line.rfind("model ", 0) == 0) {
            fixture.model = line.substr(6);
        } else if (line.rfind("set ", 0) == 0) {
            fixture.sets.push_back(ReadAssignment(line.substr(4)));
        } else if (line.rfind("expect ", 0) == 0) {
            fixture.expects.push_back(ReadAssignment(line.substr(7)));
        } else {
            size_t colon = line.find(':');
            size_t offset = 0;
            // The offset must be exactly four hex digits before the colon, so "0010:" is offset
            // 16.
            auto [end, error] = std::from_chars(line.data(), line.data() + colon, offset, 16);
            if (colon != 4 || error != std::errc() || end != line.data() + colon) {
                ADD_FAILURE() << where << ": expected an offset such as 0010:";
                continue;
            }
            EXPECT_EQ(offset, fixture.bytes.size()) << where << ": offset does not match";
            size_t hash = line.find('#');
            // Only the text between the colon and any "#" is read, so trailing comments are not
            // taken as bytes.
            AppendHex(
                std::string_view(line).substr(
                    colon + 1, hash == std::string::npos ? std::string::npos : hash - colon - 1),
                fixture.bytes);
        }
    }
    return fixture;
}
