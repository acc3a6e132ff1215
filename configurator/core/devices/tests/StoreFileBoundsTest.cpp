#include "devices/StoreFileBounds.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kGiB = size_t{1} << 30;

// A store is read whatever its size while memory can hold what it becomes: too large only for
// the machine, without room only under the process's limits, the room the rest of the program
// needs left aside in both.
TEST(StoreFileBoundsTest, TheBoundsFollowTheMemory) {
    const struct {
        const char* what;
        MemoryRoom room;
        size_t roomToLeave;
        WholeFileBounds bounds;
    } cases[] = {
        {"no limit", {24 * kGiB, SIZE_MAX}, 0, {24 * kGiB / 16, SIZE_MAX}},
        {"no limit, room to leave",
         {24 * kGiB, SIZE_MAX},
         192 * kMiB,
         {(24 * kGiB - 192 * kMiB) / 16, SIZE_MAX}},
        {"a limit",
         {24 * kGiB, 1 * kGiB},
         192 * kMiB,
         {(24 * kGiB - 192 * kMiB) / 16, (kGiB - 192 * kMiB) / 16}},
        {"a limit that leaves less than the room",
         {24 * kGiB, 100 * kMiB},
         192 * kMiB,
         {(24 * kGiB - 192 * kMiB) / 16, 0}},
        {"a machine whose memory is not told",
         {SIZE_MAX, SIZE_MAX},
         192 * kMiB,
         {SIZE_MAX, SIZE_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WholeFileBounds bounds = StoreFileBounds(c.room, c.roomToLeave);
        EXPECT_EQ(bounds.tooLarge, c.bounds.tooLarge);
        EXPECT_EQ(bounds.noRoom, c.bounds.noRoom);
    }
    // A store the program grows by itself past the fixed bound of other files still opens on a
    // machine of 2 GiB.
    EXPECT_GT(StoreFileBounds({2 * kGiB, SIZE_MAX}, 192 * kMiB).tooLarge, kWholeFileSizeLimit);
}

}  // namespace
