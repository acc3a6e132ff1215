/*
 * Tests how a process's memory limit and remaining room are read from Linux control groups. Each
 * table case uses LayOut to lay out a fake /proc/self/cgroup, a fake /proc/self/mountinfo and
 * limit files under a temporary root. It then calls ReadControlGroupMemoryLimit or
 * ReadControlGroupMemoryRoom with that root, so every system path is resolved below the root.
 * SIZE_MAX is the result for no bound. The last test forks a child into a real limited group and
 * checks the same reads on the running system with no root argument.
 */
#include "base/ControlGroupMemory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ControlGroup.h"
#include "TempFolder.h"
#include "base/MemoryRoom.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kGiB = size_t{1} << 30;

// Mountinfo lines: the fifth field is the mount point, and the file system type follows " - "
// (cgroup2, or cgroup for version 1). Version 1 lines name their controllers in the last field.
constexpr const char* kV2Mount = "41 31 0:38 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n";
constexpr const char* kV1MemoryMount =
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
// A cpu hierarchy is mounted beside the memory one, so a case can show that only the hierarchy
// with the memory controller is read.
constexpr const char* kV1CpuMount =
    "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A control-group tree as the system shows it, laid out under a test folder.
struct Tree {
    std::string groups;                                      // /proc/self/cgroup
    std::string mountInfo;                                   // /proc/self/mountinfo
    std::vector<std::pair<std::string, std::string>> files;  // path below the root, contents
};

// Adds the two /proc files to the case's own files and writes each one below the root, creating
// its parent folders first.
void LayOut(const std::string& root, const Tree& tree) {
    std::vector<std::pair<std::string, std::string>> files = tree.files;
    files.emplace_back("/proc/self/cgroup", tree.groups);
    files.emplace_back("/proc/self/mountinfo", tree.mountInfo);
    for (const auto& [path, contents] : files) {
        const std::filesystem::path file = root + path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before the code under test reads them.
        std::ofstream(file, std::ios::binary) << contents;
    }
}

// The lowest limit of the process's own group and every group above it counts, in either
// version of the hierarchy and in both at once; a group that sets none, or a value that is no
// number, bounds nothing.
TEST(ControlGroupMemoryTest, TheLowestLimitOfTheGroupAndItsAncestorsCounts) {
    const std::string gib = std::to_string(kGiB);
    const std::string twoGib = std::to_string(2 * kGiB);
    // A value the cases expect to bound nothing, although it is a number.
    const std::string unlimitedV1 = "9223372036854771712\n";
    const struct {
        const char* what;
        Tree tree;
        size_t limit;
    } cases[] = {
        {"v2, the group's own limit",
         {"0::/system.slice/app.service\n",
          kV2Mount,
          {{"/sys/fs/cgroup/system.slice/app.service/memory.max", gib + "\n"},
           {"/sys/fs/cgroup/system.slice/memory.max", "max\n"}}},
         kGiB},
        {"v2, an ancestor's limit is lower",
         {"0::/user.slice/user-1000.slice/session.scope\n",
          kV2Mount,
          {{"/sys/fs/cgroup/user.slice/user-1000.slice/session.scope/memory.max", twoGib},
           {"/sys/fs/cgroup/user.slice/user-1000.slice/memory.max", "max"},
           {"/sys/fs/cgroup/user.slice/memory.max", gib}}},
         kGiB},
        {"v2, no limit anywhere",
         {"0::/user.slice\n", kV2Mount, {{"/sys/fs/cgroup/user.slice/memory.max", "max\n"}}},
         SIZE_MAX},
        {"v2, a container's namespace: its group is the mount's root",
         {"0::/\n", kV2Mount, {{"/sys/fs/cgroup/memory.max", gib + "\n"}}},
         kGiB},
        {"v1, the memory hierarchy's limit, other controllers ignored",
         {"8:pids:/\n4:memory:/process_api/abc\n1:cpu:/\n0::/\n",
          std::string(kV1CpuMount) + kV1MemoryMount,
          {{"/sys/fs/cgroup/memory/process_api/abc/memory.limit_in_bytes", unlimitedV1},
           {"/sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", gib + "\n"},
           {"/sys/fs/cgroup/memory/memory.limit_in_bytes", unlimitedV1},
           {"/sys/fs/cgroup/cpu/memory.limit_in_bytes", "1000"}}},
         kGiB},
        {"v1, a mount of part of the hierarchy",
         {"4:cpuacct,memory:/docker/abc/inner\n",
          "35 31 0:32 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,cpuacct,memory\n",
          {{"/sys/fs/cgroup/memory/inner/memory.limit_in_bytes", twoGib},
           {"/sys/fs/cgroup/memory/memory.limit_in_bytes", gib}}},
         kGiB},
        {"v1, a mount point with a blank",
         {"4:memory:/a\n",
          "35 31 0:32 / /cgroup\\040memory rw - cgroup cgroup rw,memory\n",
          {{"/cgroup memory/a/memory.limit_in_bytes", gib}}},
         kGiB},
        {"both versions: the lower counts",
         {"4:memory:/a\n0::/b\n",
          std::string(kV1MemoryMount) + kV2Mount,
          {{"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", twoGib},
           {"/sys/fs/cgroup/b/memory.max", gib}}},
         kGiB},
        {"a value that is no number",
         {"0::/a\n", kV2Mount, {{"/sys/fs/cgroup/a/memory.max", "lots\n"}}},
         SIZE_MAX},
        {"no control-group file system mounted",
         {"0::/a\n", "22 1 8:1 / / rw - ext4 /dev/vda rw\n", {}},
         SIZE_MAX},
    };
    // Each case gets its own root, so no case can see another case's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder root;
        // A mount point of "/cgroup\040memory" must be unescaped to "/cgroup memory" before the
        // group path is appended.
        LayOut(root.Path(), c.tree);
        // For the partial mount, the mount root /docker/abc at /sys/fs/cgroup/memory maps the
        // group /docker/abc/inner to the folder /sys/fs/cgroup/memory/inner. Its 2 GiB limit and
        // its parent's 1 GiB limit give 1 GiB.
        EXPECT_EQ(ReadControlGroupMemoryLimit(root.Path()), c.limit);
    }
    testsupport::TempFolder empty;
    // A root with no /proc files at all bounds nothing.
    EXPECT_EQ(ReadControlGroupMemoryLimit(empty.Path()), SIZE_MAX);
}

// What the limits leave now: the limit less what the group's processes hold, less the inactive
// page cache the kernel reclaims first; the lowest over the group and its ancestors counts, and
// a group without a limit bounds nothing.
TEST(ControlGroupMemoryTest, TheRoomIsWhatTheLimitsLeaveBeyondWhatTheGroupsHold) {
    const std::string mib = std::to_string(kMiB);
    // A version-1 group folder. memory.stat also holds cache and inactive_file decoys; the
    // expected values show that only total_inactive_file is subtracted.
    const auto v1Group = [&](const std::string& folder, size_t limit, size_t usage,
                             size_t inactiveFile) {
        return std::vector<std::pair<std::string, std::string>>{
            {folder + "/memory.limit_in_bytes", std::to_string(limit) + "\n"},
            {folder + "/memory.usage_in_bytes", std::to_string(usage) + "\n"},
            {folder + "/memory.stat", "cache 5\ninactive_file 7\ntotal_inactive_file " +
                                          std::to_string(inactiveFile) +
                                          "\ntotal_active_file 9\n"}};
    };
    // Joins two groups' file lists into one, so a case can lay out a group and its ancestor
    // together.
    const auto join = [](std::vector<std::pair<std::string, std::string>> a,
                         const std::vector<std::pair<std::string, std::string>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string v1 = "/sys/fs/cgroup/memory";
    const struct {
        const char* what;
        Tree tree;
        size_t room;
    } cases[] = {
        {"v1, the group's limit less what it holds",
         {"4:memory:/a\n", kV1MemoryMount, v1Group(v1 + "/a", kGiB, 300 * kMiB, 100 * kMiB)},
         kGiB - 200 * kMiB},
        {"v1, an ancestor that holds more leaves less",
         {"4:memory:/a/b\n", kV1MemoryMount,
          join(v1Group(v1 + "/a/b", kGiB, 100 * kMiB, 0),
               v1Group(v1 + "/a", 2 * kGiB, 1800 * kMiB, 0))},
         2 * kGiB - 1800 * kMiB},
        {"v1, a group that holds more than its limit leaves nothing",
         {"4:memory:/a\n", kV1MemoryMount, v1Group(v1 + "/a", 100 * kMiB, 200 * kMiB, 0)},
         0},
        {"v1, no limit",
         {"4:memory:/a\n",
          kV1MemoryMount,
          {{v1 + "/a/memory.limit_in_bytes", "9223372036854771712\n"},
           {v1 + "/a/memory.usage_in_bytes", mib}}},
         SIZE_MAX},
        {"v2, memory.current less the inactive file pages",
         {"0::/app\n",
          kV2Mount,
          {{"/sys/fs/cgroup/app/memory.max", std::to_string(512 * kMiB)},
           {"/sys/fs/cgroup/app/memory.current", std::to_string(200 * kMiB)},
           {"/sys/fs/cgroup/app/memory.stat",
            "anon 5\nactive_file 3\ninactive_file " + std::to_string(50 * kMiB) + "\n"},
           {"/sys/fs/cgroup/memory.max", "max\n"}}},
         362 * kMiB},
        {"v2, a usage that cannot be read: the limit alone",
         {"0::/app\n", kV2Mount, {{"/sys/fs/cgroup/app/memory.max", std::to_string(kGiB)}}},
         kGiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder root;
        LayOut(root.Path(), c.tree);
        // Traces: 1 GiB - (300 - 100) MiB. For the nested group the child leaves 924 MiB and the
        // parent 2048 - 1800 = 248 MiB, so the parent wins. Usage above the limit gives 0, not a
        // wrapped value. For v2: 512 - (200 - 50) = 362 MiB.
        EXPECT_EQ(ReadControlGroupMemoryRoom(root.Path()), c.room);
    }
    testsupport::TempFolder empty;
    // A root with no /proc files leaves room without bound.
    EXPECT_EQ(ReadControlGroupMemoryRoom(empty.Path()), SIZE_MAX);
}

// The machine's memory as the program sees it is its physical memory whatever the groups allow;
// what the groups leave is a figure of its own.
TEST(ControlGroupMemoryTest, TheGroupsRoomIsToldBesideTheMachinesMemory) {
    // A root that does not exist gives no group files, so only the machine's physical memory is
    // read.
    const size_t physical = ReadMemoryRoom("/nonexistent-root").machine;
    ASSERT_GT(physical, 256 * kMiB);
    EXPECT_EQ(ReadMemoryRoom("/nonexistent-root").group, SIZE_MAX);
    testsupport::TempFolder root;
    LayOut(root.Path(), {"0::/app\n",
                         kV2Mount,
                         {{"/sys/fs/cgroup/app/memory.max", std::to_string(256 * kMiB)},
                          {"/sys/fs/cgroup/app/memory.current", std::to_string(56 * kMiB)}}});
    const MemoryRoom room = ReadMemoryRoom(root.Path());
    EXPECT_EQ(room.machine, physical);
    // 256 - 56 = 200 MiB. There is no memory.stat, so no inactive pages are subtracted, and the
    // machine figure is the same as without a group.
    EXPECT_EQ(room.group, 200 * kMiB);
}

// On the running system: a process in a group of its own, limited to 1 GiB, sees that limit, and
// as the group's room that limit less what it holds. Needs the right to make a group (the
// superuser, or a delegated one).
TEST(ControlGroupMemoryTest, AProcessInALimitedGroupSeesItsLimit) {
    testsupport::CTestControlGroup group(kGiB);
    // An empty folder means the group could not be made, and WhyNot says why.
    if (group.Folder().empty()) {
        GTEST_SKIP() << group.WhyNot();
    }
    // Only the forked child joins the group, so the test process itself stays outside the limit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Each failure has its own exit code, decoded in the message at the end. _exit leaves the
        // child without running the parent's exit handlers.
        if (!group.Join()) {
            ::_exit(10);
        }
        if (ReadControlGroupMemoryLimit() != kGiB) {
            ::_exit(11);
        }
        // Memory this process holds is the group's.
        std::vector<char> held(64 * kMiB, 1);
        const size_t room = ReadMemoryRoom().group;
        ::_exit(room <= kGiB - 64 * kMiB && room > kGiB / 2 && held[kMiB] == 1 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ended by a signal fails here, before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: not moved into the group; 11: limit not seen; 12: room not what is left";
}

}  // namespace
