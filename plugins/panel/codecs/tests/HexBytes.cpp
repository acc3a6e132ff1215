/*
 * Turns a blank-separated hex text into bytes. Each token is exactly two hex digits, optionally
 * followed by "*N" for N copies, so "00*3 2C" gives 00 00 00 2C. The first bad token records a
 * non-fatal test failure and ends the read, returning the bytes gathered so far.
 */
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>

std::vector<uint8_t> HexBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::istringstream tokens{std::string(text)};
    std::string token;
    while (tokens >> token) {
        size_t star = token.find('*');
        // Without a star, substr(0, npos) takes the whole token.
        std::string_view byteText = std::string_view(token).substr(0, star);
        unsigned value = 0;
        // Without a star the count stays 1; "*0" is accepted and adds no bytes.
        size_t count = 1;
        auto [end, error] =
            std::from_chars(byteText.data(), byteText.data() + byteText.size(), value, 16);
        bool good = byteText.size() == 2 && error == std::errc() &&
                    end == byteText.data() + byteText.size();
        if (good && star != std::string::npos) {
            std::string_view digits = std::string_view(token).substr(star + 1);
            auto [countEnd, countError] =
                std::from_chars(digits.data(), digits.data() + digits.size(), count);
            good = countError == std::errc() && countEnd == digits.data() + digits.size();
        }
        if (!good) {
            ADD_FAILURE() << "bad hex token '" << token << "'";
            return bytes;
        }
        bytes.insert(bytes.end(), count, static_cast<uint8_t>(value));
    }
    return bytes;
}
