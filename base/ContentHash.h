#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A 64-bit hash of a stream of bytes, fed in pieces of any size: the same bytes give the same
// value however they are cut. It tells whether a file holds the bytes a program last read or
// wrote there; it is no defence against a file made to collide.
class CContentHash {
public:
    void Add(std::string_view bytes);
    uint64_t Value() const;

private:
    void AddWord(uint64_t word);

    uint64_t state_ = 0x9E3779B97F4A7C15ull;
    uint64_t length_ = 0;
    unsigned char pending_[8] = {};
    size_t pendingSize_ = 0;
};

// The hash of one whole text.
uint64_t HashContent(std::string_view bytes);
