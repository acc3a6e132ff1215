#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An annotated hex fixture, written by hand from the block tables:
//
//   # a comment line
//   model PKP.Irvak.R6        the parameter table whose defaults the store starts from
//   set 257 300               a parameter value before the block is built
//   expect 259 1;2;0;;        a parameter value after the bytes below are parsed
//   0000: 01 00  # 257 ...    the block: a 4-digit hex offset that must equal the count so far,
//   0002: 00*16  # ...        bytes in hex, XX*N for N copies; "#" starts the annotation
//
// Values run to the end of the line; "set 259" with nothing after it sets an empty value.
struct HexFixture {
    std::string model;
    std::vector<std::pair<int, std::string>> sets;
    std::vector<std::pair<int, std::string>> expects;
    std::vector<uint8_t> bytes;
};

// Loads a fixture of the golden folder; syntax errors fail the running test.
HexFixture LoadHexFixture(const std::string& name);

// Bytes of a hex text such as "AA 00*3 2C 01"; a bad token fails the running test.
std::vector<uint8_t> HexBytes(std::string_view text);
