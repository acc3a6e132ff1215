#include "protocol/Crc16.h"

#include <array>

namespace {

// kTables[j][v] = v * x^(8 * (j + 2)) mod P. kTables[0] is the classic byte table; the others
// let eight bytes be folded in at once with independent look-ups.
constexpr int kTableCount = 8;
using CrcTables = std::array<std::array<uint16_t, 256>, kTableCount>;

constexpr CrcTables MakeTables() {
    CrcTables tables{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned crc = v << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        tables[0][v] = static_cast<uint16_t>(crc);
    }
    for (int j = 1; j < kTableCount; ++j) {
        for (unsigned v = 0; v < 256; ++v) {
            unsigned prev = tables[j - 1][v];
            tables[j][v] = static_cast<uint16_t>(((prev << 8) & 0xFFFF) ^ tables[0][prev >> 8]);
        }
    }
    return tables;
}

constexpr CrcTables kTables = MakeTables();

}  // namespace

uint16_t Crc16(const void* data, size_t length, uint16_t initial) {
    const auto* p = static_cast<const uint8_t*>(data);
    unsigned crc = initial;
    if (p == nullptr) {
        return initial;
    }
    // Eight bytes at a time: crc' = (crc * x^64 + b0 x^56 + ... + b7) mod P.
    while (length >= 8) {
        crc = kTables[7][crc >> 8] ^ kTables[6][crc & 0xFF] ^ kTables[5][p[0]] ^ kTables[4][p[1]] ^
              kTables[3][p[2]] ^ kTables[2][p[3]] ^ kTables[1][p[4]] ^ kTables[0][p[5]] ^
              (static_cast<unsigned>(p[6]) << 8) ^ p[7];
        p += 8;
        length -= 8;
    }
    while (length-- > 0) {
        crc = ((crc << 8) & 0xFFFF) ^ kTables[0][crc >> 8] ^ *p++;
    }
    return static_cast<uint16_t>(crc);
}
