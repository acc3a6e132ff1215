#include "protocol/Scrambler.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "protocol/ProtocolConstants.h"

// The state is the last four cipher bytes as they entered it (f1 the newest), so the keystream
// byte is made of bit 7 of f1, bits 0-6 of f2, bits 3-7 of f3 and bits 0-2 of f4. The substitutes
// keep bit 7 of the byte they replace, so bit 7 of f1 is bit 7 of the cipher byte itself.
static_assert(kScramblerShiftA == 7 && kScramblerShiftB == 19,
              "the byte-wise form below follows these shifts");
static_assert((kScramblerZeroSubstitute ^ 0x00) == (kScramblerFfSubstitute ^ 0xFF),
              "both substitutes are one XOR mask");
static_assert((kScramblerZeroSubstitute & 0x80) == 0 && (kScramblerFfSubstitute & 0x80) != 0,
              "the substitutes keep bit 7");

namespace {

constexpr uint8_t kSubstituteMask = kScramblerZeroSubstitute;  // 0x00 ^ m, 0xFF ^ m

constexpr uint32_t Feed(uint32_t c) {
    uint32_t isEdge = static_cast<uint8_t>(c + 1) <= 1 ? kSubstituteMask : 0;  // 0x00 or 0xFF
    return c ^ isEdge;
}

inline uint32_t Keystream(uint32_t f1, uint32_t f2, uint32_t f3, uint32_t f4) {
    return ((f1 >> 7) | (f2 << 1)) ^ ((f3 >> 3) | (f4 << 5));
}

// The same for eight bytes at once; the arguments hold the cipher bytes one to four places
// before the eight bytes (little-endian words).
constexpr uint64_t kOnes = 0x0101010101010101ull;

inline uint64_t FeedWord(uint64_t c) {
    // A byte's high bit is set where it is zero (exact for every byte), and likewise for 0xFF.
    auto zeroBytes = [](uint64_t x) {
        uint64_t low = (x & (kOnes * 0x7F)) + kOnes * 0x7F;
        return ~(low | x) & (kOnes * 0x80);
    };
    uint64_t edge = zeroBytes(c) | zeroBytes(~c);
    return c ^ ((edge >> 7) * kSubstituteMask);
}

inline uint64_t KeystreamWord(uint64_t c1, uint64_t c2, uint64_t c3, uint64_t c4) {
    uint64_t f2 = FeedWord(c2);
    uint64_t f3 = FeedWord(c3);
    uint64_t f4 = FeedWord(c4);
    return (((c1 >> 7) & (kOnes * 0x01)) | ((f2 << 1) & (kOnes * 0xFE))) ^
           (((f3 >> 3) & (kOnes * 0x1F)) | ((f4 << 5) & (kOnes * 0xE0)));
}

#ifdef __SSE2__
// The same for sixteen bytes at once.
inline __m128i FeedBlock(__m128i c) {
    const __m128i edge =
        _mm_or_si128(_mm_cmpeq_epi8(c, _mm_setzero_si128()), _mm_cmpeq_epi8(c, _mm_set1_epi8(-1)));
    return _mm_xor_si128(c, _mm_and_si128(edge, _mm_set1_epi8(kSubstituteMask)));
}

inline __m128i Bits(__m128i value, uint8_t mask) {
    return _mm_and_si128(value, _mm_set1_epi8(static_cast<char>(mask)));
}

inline __m128i KeystreamBlock(__m128i c1, __m128i c2, __m128i c3, __m128i c4) {
    const __m128i f3 = FeedBlock(c3);
    return _mm_xor_si128(_mm_or_si128(Bits(_mm_srli_epi16(c1, 7), 0x01),
                                      Bits(_mm_slli_epi16(FeedBlock(c2), 1), 0xFE)),
                         _mm_or_si128(Bits(_mm_srli_epi16(f3, 3), 0x1F),
                                      Bits(_mm_slli_epi16(FeedBlock(c4), 5), 0xE0)));
}

inline __m128i LoadBlock(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

inline uint64_t Load(const uint8_t* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// What each of the three older state bytes gives to the keystream byte, by the cipher byte as it
// came: bits 0-6 of the second newest byte as it entered the state (shifted up by one), bits 3-7
// of the third (down by three) and bits 0-2 of the fourth (up by five). The substitution of 0x00
// and 0xFF is made inside the tables, off the path from one byte to the next.
struct StateParts {
    uint8_t second[256];
    uint8_t third[256];
    uint8_t fourth[256];
};

constexpr StateParts MakeStateParts() {
    StateParts parts{};
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t entered = Feed(c);
        parts.second[c] = static_cast<uint8_t>((entered << 1) & 0xFE);
        parts.third[c] = static_cast<uint8_t>((entered >> 3) & 0x1F);
        parts.fourth[c] = static_cast<uint8_t>((entered << 5) & 0xE0);
    }
    return parts;
}

constexpr StateParts kStateParts = MakeStateParts();

// The cipher byte of `in` after the state bytes p1 (newest) to p4, once no key byte is left.
// The oldest parts are taken first, so that a byte just made waits for the fewest steps.
inline uint32_t Cipher(uint32_t in, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    return (((in ^ kStateParts.fourth[p4]) ^ kStateParts.third[p3]) ^ kStateParts.second[p2]) ^
           (p1 >> 7);
}

}  // namespace

CScrambler::CScrambler(uint32_t key)
    : s1_(key & 0xFF), s2_((key >> 8) & 0xFF), s3_((key >> 16) & 0xFF), s4_(key >> 24) {}

// Bit 7 of the newest byte (the substitutes keep it) and the older bytes' parts. A key byte
// enters as it is, so it is not looked up.
inline uint32_t CScrambler::NextWithKey(uint32_t in) const {
    auto entered = [this](int slot, uint32_t value) {
        return slot > 4 - keyBytes_ ? value : Feed(value);
    };
    return in ^ (s1_ >> 7) ^ ((entered(2, s2_) << 1) & 0xFE) ^ ((entered(3, s3_) >> 3) & 0x1F) ^
           ((entered(4, s4_) << 5) & 0xE0);
}

inline uint32_t CScrambler::Next(uint32_t in) const {
    return Cipher(in, s1_, s2_, s3_, s4_);
}

inline void CScrambler::Push(uint32_t c) {
    s4_ = s3_;
    s3_ = s2_;
    s2_ = s1_;
    s1_ = c;
}

inline uint32_t CScrambler::StepWithKey(uint32_t in, bool scramble) {
    const uint32_t out = keyBytes_ > 0 ? NextWithKey(in) : Next(in);
    Push(scramble ? out : in);
    keyBytes_ = keyBytes_ > 0 ? keyBytes_ - 1 : 0;
    return out;
}

// The loops run on local copies of the state: the output bytes may alias anything, so a state
// kept in *this would be stored and loaded again around every byte. The main loops take four
// bytes a round with the state renamed rather than moved from byte to byte, and load a round's
// bytes before they store any, so `out` may be `in`.
void CScrambler::Scramble(const uint8_t* in, uint8_t* out, size_t length) {
    CScrambler s = *this;
    size_t i = 0;
    for (; i < length && s.keyBytes_ > 0; ++i) {
        out[i] = static_cast<uint8_t>(s.StepWithKey(in[i], true));
    }
    uint32_t s1 = s.s1_, s2 = s.s2_, s3 = s.s3_, s4 = s.s4_;
    for (; i + 4 <= length; i += 4) {
        const uint32_t x0 = in[i], x1 = in[i + 1], x2 = in[i + 2], x3 = in[i + 3];
        const uint32_t c0 = Cipher(x0, s1, s2, s3, s4);
        const uint32_t c1 = Cipher(x1, c0, s1, s2, s3);
        const uint32_t c2 = Cipher(x2, c1, c0, s1, s2);
        const uint32_t c3 = Cipher(x3, c2, c1, c0, s1);
        out[i] = static_cast<uint8_t>(c0);
        out[i + 1] = static_cast<uint8_t>(c1);
        out[i + 2] = static_cast<uint8_t>(c2);
        out[i + 3] = static_cast<uint8_t>(c3);
        s4 = c0, s3 = c1, s2 = c2, s1 = c3;
    }
    s.s1_ = s1, s.s2_ = s2, s.s3_ = s3, s.s4_ = s4;
    for (; i < length; ++i) {
        const uint32_t c = s.Next(in[i]);
        out[i] = static_cast<uint8_t>(c);
        s.Push(c);
    }
    *this = s;
}

void CScrambler::Unscramble(const uint8_t* in, uint8_t* out, size_t length) {
    CScrambler s = *this;
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<uint8_t>(s.StepWithKey(in[i], false));
    }
    *this = s;
}

void CScrambler::ScrambleAfter(CScrambler& inner, const uint8_t* in, uint8_t* out, size_t length) {
    // Two states side by side: the inner cipher byte feeds the outer step at once.
    CScrambler a = inner;
    CScrambler b = *this;
    size_t i = 0;
    for (; i < length && (a.keyBytes_ > 0 || b.keyBytes_ > 0); ++i) {
        out[i] = static_cast<uint8_t>(b.StepWithKey(a.StepWithKey(in[i], true), true));
    }
    // Four bytes a round, the inner and the outer step of each byte side by side.
    uint32_t a1 = a.s1_, a2 = a.s2_, a3 = a.s3_, a4 = a.s4_;
    uint32_t b1 = b.s1_, b2 = b.s2_, b3 = b.s3_, b4 = b.s4_;
    for (; i + 4 <= length; i += 4) {
        const uint32_t x0 = in[i], x1 = in[i + 1], x2 = in[i + 2], x3 = in[i + 3];
        const uint32_t m0 = Cipher(x0, a1, a2, a3, a4);
        const uint32_t c0 = Cipher(m0, b1, b2, b3, b4);
        const uint32_t m1 = Cipher(x1, m0, a1, a2, a3);
        const uint32_t c1 = Cipher(m1, c0, b1, b2, b3);
        const uint32_t m2 = Cipher(x2, m1, m0, a1, a2);
        const uint32_t c2 = Cipher(m2, c1, c0, b1, b2);
        const uint32_t m3 = Cipher(x3, m2, m1, m0, a1);
        const uint32_t c3 = Cipher(m3, c2, c1, c0, b1);
        out[i] = static_cast<uint8_t>(c0);
        out[i + 1] = static_cast<uint8_t>(c1);
        out[i + 2] = static_cast<uint8_t>(c2);
        out[i + 3] = static_cast<uint8_t>(c3);
        a4 = m0, a3 = m1, a2 = m2, a1 = m3;
        b4 = c0, b3 = c1, b2 = c2, b1 = c3;
    }
    a.s1_ = a1, a.s2_ = a2, a.s3_ = a3, a.s4_ = a4;
    b.s1_ = b1, b.s2_ = b2, b.s3_ = b3, b.s4_ = b4;
    for (; i < length; ++i) {
        const uint32_t middle = a.Next(in[i]);
        a.Push(middle);
        const uint32_t c = b.Next(middle);
        out[i] = static_cast<uint8_t>(c);
        b.Push(c);
    }
    inner = a;
    *this = b;
}

void ScrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key) {
    if (buffer == nullptr) {
        return;
    }
    CScrambler(key).Scramble(buffer, buffer, length);
}

void UnscrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key) {
    if (buffer == nullptr) {
        return;
    }
    // From byte 4 on, the keystream depends only on cipher bytes that are still in the buffer,
    // so the bytes are restored from the end backwards, sixteen or eight at a time.
    unsigned end = length;
#ifdef __SSE2__
    while (end >= 4 + 16) {
        unsigned i = end - 16;
        const __m128i keystream =
            KeystreamBlock(LoadBlock(buffer + i - 1), LoadBlock(buffer + i - 2),
                           LoadBlock(buffer + i - 3), LoadBlock(buffer + i - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + i),
                         _mm_xor_si128(LoadBlock(buffer + i), keystream));
        end = i;
    }
#endif
    while (end >= 4 + 8) {
        unsigned i = end - 8;
        uint64_t keystream = KeystreamWord(Load(buffer + i - 1), Load(buffer + i - 2),
                                           Load(buffer + i - 3), Load(buffer + i - 4));
        uint64_t plain = Load(buffer + i) ^ keystream;
        std::memcpy(buffer + i, &plain, sizeof(plain));
        end = i;
    }
    while (end > 4) {
        --end;
        uint8_t* p = buffer + end;
        p[0] ^= static_cast<uint8_t>(Keystream(p[-1], Feed(p[-2]), Feed(p[-3]), Feed(p[-4])));
    }
    CScrambler(key).Unscramble(buffer, buffer, std::min<size_t>(length, 4));
}
