/*
 * Converts between decimal text and numbers without the locale. Both parsers skip leading blanks
 * and take at most one sign themselves: TextToInt reads the digits by hand, and TextToDouble gives
 * the unsigned rest to std::from_chars. FormatFixed3 writes through std::to_chars.
 */
#include "codecs/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace panel {

namespace {

bool IsBlank(char c) {
    // Blanks are the space and the codes 9 to 13 (tab, newline, vertical tab, form feed, carriage
    // return), the set isspace gives in the C locale.
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string_view SkipBlanks(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

}  // namespace

int TextToInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // The cap keeps the long long from overflowing and still lets "-2147483648" reach INT_MIN.
        // For example, "99999999999" stops at 2147483648, and the positive branch below turns that
        // into INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturated; later digits change nothing
        }
    }
    if (negative) {
        // value is at most INT_MAX + 1 here, so -value is at least INT_MIN and the cast fits.
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double TextToDouble(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a leading '-' of its own, so without this check "+-5" would read as -5.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        return 0.0;  // a second sign is not a number
    }
    double value = 0.0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Out of range is sorted by the sign of the exponent: "1e-400" gives 0.0 and "1e400" gives
    // HUGE_VAL, which is then negated if needed.
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; atof gives 0 on underflow and infinity on overflow
        std::string_view parsed = text.substr(0, static_cast<size_t>(end - text.data()));
        size_t exponent = parsed.find_first_of("eE");
        bool tiny = exponent != std::string_view::npos && exponent + 1 < parsed.size() &&
                    parsed[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::string FormatFixed3(double value) {
    // The largest double has 309 integer digits, so with the sign, the point and three decimals it
    // fits in 400 bytes.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
    if (error != std::errc()) {
        return "0.000";
    }
    return std::string(buffer, end);
}

}  // namespace panel
