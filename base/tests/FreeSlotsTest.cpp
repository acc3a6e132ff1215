#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "base/FreeSlots.h"

namespace {

// A slot list that reuses its lowest free slot, kept once with CFreeSlots and once by walking
// every slot as the plain rule says; both must hand out the same slots.
TEST(FreeSlots, HandsOutTheLowestFreeSlotAsAWalkWould) {
    std::mt19937 random(5);
    std::vector<bool> used;
    CFreeSlots free;
    for (int step = 0; step < 20000; ++step) {
        const bool create = used.empty() || random() % 3 != 0;
        if (create) {
            size_t walked = 0;
            while (walked < used.size() && used[walked]) {
                ++walked;
            }
            const size_t slot = free.TakeLowest().value_or(used.size());
            ASSERT_EQ(slot, walked) << "step " << step;
            if (slot == used.size()) {
                used.push_back(true);
            } else {
                used[slot] = true;
            }
        } else {
            const size_t slot = random() % used.size();
            if (used[slot]) {
                used[slot] = false;
                free.Add(slot);
            }
        }
    }
    size_t freeCount = 0;
    for (bool u : used) {
        freeCount += u ? 0 : 1;
    }
    EXPECT_EQ(free.GetCount(), freeCount);
    free.Clear();
    EXPECT_EQ(free.TakeLowest(), std::nullopt);
}

}  // namespace
