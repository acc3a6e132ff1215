#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

// The free slots of a slot list whose lowest free slot is reused first: a slot goes in when its
// entry is freed, the lowest comes out for the next entry. A creation costs O(log n) instead of
// a walk over every slot. Not thread-safe: the owner's lock guards it with the slots.
class CFreeSlots {
public:
    // A slot that has just been freed; each slot goes in once per freeing.
    void Add(size_t slot) { free_.push(slot); }
    // The lowest free slot, taken out; nothing when every slot is in use.
    std::optional<size_t> TakeLowest() {
        if (free_.empty()) {
            return std::nullopt;
        }
        const size_t slot = free_.top();
        free_.pop();
        return slot;
    }
    size_t GetCount() const { return free_.size(); }
    void Clear() { free_ = {}; }

private:
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> free_;
};
