/*
 * Hashes a byte stream eight bytes at a time. Add keeps up to seven leftover bytes in pending_ and
 * feeds each full 8-byte word to AddWord, which folds the word into state_. Value mixes the
 * zero-padded leftover and the total length into a copy of the state, so it can be asked at any
 * point while adding goes on.
 */
#include "base/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kMultiplier1 = 0x87C37B91114253D5ull;
constexpr uint64_t kMultiplier2 = 0x4CF5AD432745937Full;

uint64_t LoadWord(const unsigned char* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

void CContentHash::AddWord(uint64_t word) {
    state_ ^= std::rotl(word * kMultiplier1, 31) * kMultiplier2;
    state_ = std::rotl(state_, 27) * 5 + 0x52DCE729;
}

void CContentHash::Add(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    length_ += size;
    if (pendingSize_ > 0) {
        // Example: with 3 bytes pending, an Add of 7 more takes 5, completes the word and hashes
        // it, then keeps the last 2 pending. The words hashed are the same as for one Add of all
        // 10 bytes.
        const size_t taken = std::min(size, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, data, taken);
        pendingSize_ += taken;
        data += taken;
        size -= taken;
        if (pendingSize_ < sizeof pending_) {
            return;
        }
        AddWord(LoadWord(pending_));
        pendingSize_ = 0;
    }
    for (; size >= sizeof(uint64_t); data += sizeof(uint64_t), size -= sizeof(uint64_t)) {
        AddWord(LoadWord(data));
    }
    std::memcpy(pending_, data, size);
    pendingSize_ = size;
}

uint64_t CContentHash::Value() const {
    uint64_t tail = 0;
    std::memcpy(&tail, pending_, pendingSize_);
    // Zero padding alone would make "a" and "a\0" alike; xoring in length_ tells them apart.
    uint64_t h = state_ ^ std::rotl(tail * kMultiplier1, 31) * kMultiplier2 ^ length_;
    // The final mix of MurmurHash3: every bit of the state moves every bit of the value.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

uint64_t HashContent(std::string_view bytes) {
    CContentHash hash;
    hash.Add(bytes);
    return hash.Value();
}
