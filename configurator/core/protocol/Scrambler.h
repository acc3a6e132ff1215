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
    // The keystream applied to a byte while key bytes are still in the state, and after that.
    uint32_t NextWithKey(uint32_t in) const;
    uint32_t Next(uint32_t in) const;
    void Push(uint32_t c);
    // One byte at any time, scrambled or unscrambled; the cipher byte enters the state.
    uint32_t StepWithKey(uint32_t in, bool scramble);

    // The state's four bytes, s1 the newest: cipher bytes as they came (the tables make the
    // substitution of 0x00 and 0xFF), at the start the key's bytes, which enter as they are.
    uint32_t s1_;
    uint32_t s2_;
    uint32_t s3_;
    uint32_t s4_;
    int keyBytes_ = 4;  // how many of the oldest state bytes are still the key's
};
