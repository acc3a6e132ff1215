#pragma once

#include <string>
#include <string_view>

namespace panel {

// Reads a number the way `atoi` does, independent of the locale: leading blanks, an optional
// sign, then digits up to the first other character; no digits give 0. Values beyond the range
// of int saturate.
int TextToInt(std::string_view text);

// Reads a number the way `atof` does, independent of the locale: leading blanks, then the
// longest prefix that forms a decimal number (sign, fraction, exponent, "inf", "nan"); else 0.
double TextToDouble(std::string_view text);

// The number with three decimals, as "%.3f" writes it in the C locale.
std::string FormatFixed3(double value);

}  // namespace panel
