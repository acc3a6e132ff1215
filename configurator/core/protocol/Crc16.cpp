#include "protocol/Crc16.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IRVAK_CRC16_FOLDING 1
#endif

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

uint16_t TableCrc16(const uint8_t* p, size_t length, unsigned crc) {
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

#ifdef IRVAK_CRC16_FOLDING

// x^n mod P, P = x^16 + x^12 + x^5 + 1.
constexpr uint64_t PowerOfXModP(int n) {
    unsigned r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) {
            r ^= 0x11021;
        }
    }
    return r;
}

constexpr size_t kFoldBlock = 16;

// 16 bytes with the first one the most significant, as a 128-bit number.
__attribute__((target("ssse3"))) inline __m128i LoadReversed(const uint8_t* at, __m128i reverse) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverse);
}

// a * x^(64 + n) mod P with `constants` = (x^(n + 64) mod P, x^n mod P), below 128 bits.
__attribute__((target("pclmul"))) inline __m128i Fold(__m128i a, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, constants, 0x11),
                         _mm_clmulepi64_si128(a, constants, 0x00));
}

// Worked out by the compiler: at run time the powers would cost more than a packet's folding.
template <int n>
__attribute__((target("sse2"))) inline __m128i FoldConstants() {
    constexpr uint64_t kHigh = PowerOfXModP(n + 64);
    constexpr uint64_t kLow = PowerOfXModP(n);
    return _mm_set_epi64x(static_cast<long long>(kHigh), static_cast<long long>(kLow));
}

// The CRC is the remainder of (initial * x^(8n) + M(x)) by P, so 16 bytes at a time can be folded
// into a 128-bit remainder by carry-less multiplication: A' = A_high * (x^192 mod P) +
// A_low * (x^128 mod P) + B, with A = A_high * x^64 + A_low. Four remainders of every 64 bytes
// run side by side while enough bytes remain, then are folded into one; the table finishes the
// last 128 bits and the bytes after them.
__attribute__((target("pclmul,ssse3"))) uint16_t FoldingCrc16(const uint8_t* p, size_t length,
                                                              unsigned initial) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i by128 = FoldConstants<128>();
    // initial * x^128 enters with the first block.
    __m128i a = _mm_xor_si128(
        LoadReversed(p, reverse),
        _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(initial)), by128, 0x00));
    p += kFoldBlock;
    length -= kFoldBlock;
    if (length >= 7 * kFoldBlock) {
        const __m128i by512 = FoldConstants<512>();
        __m128i b = LoadReversed(p, reverse);
        __m128i c = LoadReversed(p + kFoldBlock, reverse);
        __m128i d = LoadReversed(p + 2 * kFoldBlock, reverse);
        p += 3 * kFoldBlock;
        length -= 3 * kFoldBlock;
        while (length >= 4 * kFoldBlock) {
            a = _mm_xor_si128(Fold(a, by512), LoadReversed(p, reverse));
            b = _mm_xor_si128(Fold(b, by512), LoadReversed(p + kFoldBlock, reverse));
            c = _mm_xor_si128(Fold(c, by512), LoadReversed(p + 2 * kFoldBlock, reverse));
            d = _mm_xor_si128(Fold(d, by512), LoadReversed(p + 3 * kFoldBlock, reverse));
            p += 4 * kFoldBlock;
            length -= 4 * kFoldBlock;
        }
        a = _mm_xor_si128(
            Fold(_mm_xor_si128(Fold(_mm_xor_si128(Fold(a, by128), b), by128), c), by128), d);
    }
    while (length >= kFoldBlock) {
        a = _mm_xor_si128(Fold(a, by128), LoadReversed(p, reverse));
        p += kFoldBlock;
        length -= kFoldBlock;
    }
    alignas(16) uint8_t remainder[kFoldBlock];
    _mm_store_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(a, reverse));
    return TableCrc16(p, length, TableCrc16(remainder, kFoldBlock, 0));
}

bool CanFold() {
    static const bool supported =
        __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("ssse3") != 0;
    return supported;
}

#endif

}  // namespace

uint16_t Crc16(const void* data, size_t length, uint16_t initial) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (p == nullptr) {
        return initial;
    }
#ifdef IRVAK_CRC16_FOLDING
    if (length >= 2 * kFoldBlock && CanFold()) {
        return FoldingCrc16(p, length, initial);
    }
#endif
    return TableCrc16(p, length, initial);
}
