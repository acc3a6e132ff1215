#pragma once

#include <cstddef>
#include <cstdint>

// The keyed byte scrambler of the device protocol (the rule is in ProtocolConstants.h). Both work
// in place on `length` bytes; UnscrambleBytes inverts ScrambleBytes for the same key.
void ScrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key);
void UnscrambleBytes(uint16_t length, uint8_t* buffer, uint32_t key);

// A scrambler whose state runs on from one call to the next, for one run of bytes scrambled in
// pieces: Scramble(a) then Scramble(b) gives the bytes of ScrambleBytes over a and b together.
class CScrambler {
public:
    explicit CScrambler(uint32_t key);

    // Scrambles `length` bytes from `in` to `out`; `out` may be `in`.
    void Scramble(const uint8_t* in, uint8_t* out, size_t length);
    // Unscrambles `length` bytes from `in` to `out` (byte by byte; UnscrambleBytes is faster
    // for a whole run).
    void Unscramble(const uint8_t* in, uint8_t* out, size_t length);
    // The bytes scrambled first by `inner` and the result by this scrambler, in one pass: the
    // same bytes and the same two states as inner.Scramble followed by Scramble.
    void ScrambleAfter(CScrambler& inner, const uint8_t* in, uint8_t* out, size_t length);

private:
    // The keystream byte without the newest byte's bit, which is XORed in last: that keeps the
    // step from one byte to the next short.
    uint32_t Older() const { return (f2_ << 1) ^ ((f3_ >> 3) | (f4_ << 5)); }
    uint32_t Next(uint32_t in) const { return (in ^ Older() ^ (c1_ >> 7)) & 0xFF; }
    void Push(uint32_t c);

    // The state as four bytes: c1 the newest cipher byte as it came (only its bit 7 is used), g1
    // the same as it entered the state, f2 to f4 the older ones; at the start the key's bytes.
    uint32_t c1_;
    uint32_t g1_;
    uint32_t f2_;
    uint32_t f3_;
    uint32_t f4_;
};
