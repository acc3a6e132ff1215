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

#include "TempFolder.h"
#include "base/MemoryRoom.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kGiB = size_t{1} << 30;

constexpr const char* kV2Mount = "41 31 0:38 / /sys/fs/cgroup rw,relatime - cgroup2 cgroup2 rw\n";
constexpr const char* kV1MemoryMount =
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
constexpr const char* kV1CpuMount =
    "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A control-group tree as the system shows it, laid out under a test folder.
struct Tree {
    std::string groups;                                      // /proc/self/cgroup
    std::string mountInfo;                                   // /proc/self/mountinfo
    std::vector<std::pair<std::string, std::string>> files;  // path below the root, contents
};

void LayOut(const std::string& root, const Tree& tree) {
    std::vector<std::pair<std::string, std::string>> files = tree.files;
    files.emplace_back("/proc/self/cgroup", tree.groups);
    files.emplace_back("/proc/self/mountinfo", tree.mountInfo);
    for (const auto& [path, contents] : files) {
        const std::filesystem::path file = root + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
}

// The lowest limit of the process's own group and every group above it counts, in either
// version of the hierarchy and in both at once; a group that sets none, or a value that is no
// number, bounds nothing.
TEST(ControlGroupMemoryTest, TheLowestLimitOfTheGroupAndItsAncestorsCounts) {
    const std::string gib = std::to_string(kGiB);
    const std::string twoGib = std::to_string(2 * kGiB);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder root;
        LayOut(root.Path(), c.tree);
        EXPECT_EQ(ReadControlGroupMemoryLimit(root.Path()), c.limit);
    }
    testsupport::TempFolder empty;
    EXPECT_EQ(ReadControlGroupMemoryLimit(empty.Path()), SIZE_MAX);
}

// The machine's memory as the program sees it is the lower of the physical memory and the
// groups' limit.
TEST(ControlGroupMemoryTest, TheMachinesMemoryIsNoMoreThanTheGroupsAllow) {
    const size_t physical = ReadMemoryRoom("/nonexistent-root").machine;
    ASSERT_GT(physical, 256 * kMiB);
    testsupport::TempFolder root;
    LayOut(
        root.Path(),
        {"0::/app\n", kV2Mount, {{"/sys/fs/cgroup/app/memory.max", std::to_string(256 * kMiB)}}});
    EXPECT_EQ(ReadMemoryRoom(root.Path()).machine, 256 * kMiB);
    LayOut(root.Path(), {"0::/app\n",
                         kV2Mount,
                         {{"/sys/fs/cgroup/app/memory.max", std::to_string(physical + kGiB)}}});
    EXPECT_EQ(ReadMemoryRoom(root.Path()).machine, physical);
}

// The folder of this process's own memory control group on the running system, found the plain
// way (the hierarchy mounted whole at its usual place); empty when there is none such.
std::string OwnGroupFolder(std::string& limitFile) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string v2;
    for (int n = 0; n < 64 && std::getline(groups, line); ++n) {
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if ((controllers == "memory" || controllers.find("memory,") == 0 ||
             controllers.find(",memory") != std::string::npos) &&
            std::filesystem::exists("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes")) {
            limitFile = "memory.limit_in_bytes";
            return "/sys/fs/cgroup/memory" + path;
        }
        if (line.starts_with("0::")) {
            v2 = "/sys/fs/cgroup" + path;
        }
    }
    limitFile = "memory.max";
    return v2;
}

// On the running system: a process in a group of its own, limited to 1 GiB, sees that limit
// as the machine's memory. Needs the right to make a group (the superuser, or a delegated one).
TEST(ControlGroupMemoryTest, AProcessInALimitedGroupSeesItsLimit) {
    std::string limitFile;
    const std::string own = OwnGroupFolder(limitFile);
    if (own.empty()) {
        GTEST_SKIP() << "no memory control group to make a group under";
    }
    const std::string group = own + "/irvak-test-" + std::to_string(::getpid());
    std::error_code error;
    if (!std::filesystem::create_directory(group, error)) {
        GTEST_SKIP() << "cannot make a control group under " << own << ": " << error.message();
    }
    const std::string limit = std::to_string(kGiB);
    bool limited = false;
    {
        std::ofstream(group + "/" + limitFile) << limit;
        std::ifstream readBack(group + "/" + limitFile);
        std::string value;
        limited = std::getline(readBack, value) && value == limit;
    }
    if (!limited) {
        ::rmdir(group.c_str());
        GTEST_SKIP() << "the group's memory limit cannot be set";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ofstream procs(group + "/cgroup.procs");
        procs << ::getpid() << std::flush;
        if (!procs) {
            ::_exit(10);
        }
        ::_exit(ReadMemoryRoom().machine == kGiB ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::rmdir(group.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not moved into the group; 11: limit not seen";
}

}  // namespace
