#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Bytes of a hex text such as "AA 00*3 2C 01" (XX*N for N copies); a bad token fails the
// running test.
std::vector<uint8_t> HexBytes(std::string_view text);
