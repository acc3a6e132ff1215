#include "protocol/Scrambler.h"

#include <algorithm>
#include <cstring>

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

inline uint32_t Feed(uint32_t c) {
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

inline uint64_t Load(const uint8_t* p) {
    uint64_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

}  // namespace

CScrambler::CScrambler(uint32_t key)
    : c1_(key & 0xFF),
      g1_(key & 0xFF),
      f2_((key >> 8) & 0xFF),
      f3_((key >> 16) & 0xFF),
      f4_(key >> 24) {}

inline void CScrambler::Push(uint32_t c) {
    f4_ = f3_;
    f3_ = f2_;
    f2_ = g1_;
    g1_ = Feed(c);
    c1_ = c;
}

void CScrambler::Scramble(const uint8_t* in, uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = Next(in[i]);
        out[i] = static_cast<uint8_t>(c);
        Push(c);
    }
}

void CScrambler::Unscramble(const uint8_t* in, uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = in[i];
        out[i] = static_cast<uint8_t>(Next(c));
        Push(c);
    }
}

void CScrambler::ScrambleAfter(CScrambler& inner, const uint8_t* in, uint8_t* out, size_t length) {
    // Two states side by side in registers: the inner cipher byte feeds the outer step at once.
    CScrambler a = inner;
    CScrambler b = *this;
    for (size_t i = 0; i < length; ++i) {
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
    // so the bytes are restored from the end backwards, eight at a time.
    unsigned end = length;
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
