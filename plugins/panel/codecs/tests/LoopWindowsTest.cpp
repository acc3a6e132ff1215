#include <gtest/gtest.h>

#include <vector>

#include "panel/codecs/LoopWindows.h"

namespace {

using namespace panel;

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

TEST(FindFreeLoopWindows, LowestWindowClearOfEverySibling) {
    std::vector<int> siblings = Range(0, 7);
    siblings.push_back(10);
    std::vector<int> free = FindFreeLoopWindows(siblings, 8);
    ASSERT_FALSE(free.empty());
    EXPECT_EQ(free.front(), 11);
    EXPECT_EQ(free.back(), 247);  // 247 + 7 = 254, the highest loop number
    EXPECT_EQ(free.size(), 237u);

    EXPECT_EQ(FindFreeLoopWindows(Range(0, 3), 4).front(), 4);
    EXPECT_EQ(FindFreeLoopWindows({}, 4).back(), 251);
}

TEST(FindFreeLoopWindows, UnsortedSiblingsAndNoRoom) {
    // A gap of four between the siblings 7 and 12 is a window of its own.
    std::vector<int> free = FindFreeLoopWindows({12, 3, 0, 7}, 4);
    ASSERT_EQ(free.size(), 240u);
    EXPECT_EQ((std::vector<int>(free.begin(), free.begin() + 3)), (std::vector<int>{8, 13, 14}));
    // Every eighth number taken: no window of eight is free.
    std::vector<int> siblings;
    for (int n = 0; n < 255; n += 8) {
        siblings.push_back(n);
    }
    EXPECT_TRUE(FindFreeLoopWindows(siblings, 8).empty());
    EXPECT_FALSE(FindFreeLoopWindows(siblings, 7).empty());
}

TEST(ListLoopNumbers, ConsecutiveFromTheFirst) {
    EXPECT_EQ(ListLoopNumbers(16, 4), (std::vector<int>{16, 17, 18, 19}));
    EXPECT_TRUE(ListLoopNumbers(0, 0).empty());
}

}  // namespace
