#include "base/MemoryRoom.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include "AddressSpaceLimit.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// The machine's memory is known, and without a limit the process may take all of it.
TEST(MemoryRoomTest, WithoutALimitOnlyTheMachineBounds) {
    rlimit as{};
    rlimit data{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &as), 0);
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &data), 0);
    if (as.rlim_cur != RLIM_INFINITY || data.rlim_cur != RLIM_INFINITY) {
        GTEST_SKIP() << "the tests run under a limit of their memory";
    }
    const MemoryRoom room = ReadMemoryRoom();
    EXPECT_GT(room.machine, 64 * kMiB);
    EXPECT_LT(room.machine, SIZE_MAX);
    EXPECT_EQ(room.process, SIZE_MAX);
}

// Under a limit, the room is what the limit leaves beyond what is held; a reserve takes it and
// gives it back, though it takes no memory.
TEST(MemoryRoomTest, ALimitLeavesRoomThatAReserveHolds) {
    // In a child process: the limit must not bind the test's other work.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!testsupport::LimitAddressSpace(512 * kMiB)) {
            ::_exit(11);
        }
        const size_t before = ReadMemoryRoom().process;
        if (before > 512 * kMiB || before < 500 * kMiB) {
            ::_exit(12);
        }
        CMemoryReserve reserve(256 * kMiB);
        const size_t during = ReadMemoryRoom().process;
        if (!reserve.IsHeld() || during > before - 256 * kMiB) {
            ::_exit(13);
        }
        // What is held cannot be taken twice.
        CMemoryReserve tooMuch(300 * kMiB);
        if (tooMuch.IsHeld()) {
            ::_exit(14);
        }
        reserve.Release();
        if (ReadMemoryRoom().process < before - kMiB) {
            ::_exit(15);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
