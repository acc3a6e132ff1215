/*
 * Makes a memory control group for a test. The constructor finds this process's own memory group,
 * makes a numbered subfolder, then writes the limit and reads it back. On any failure it records a
 * reason in whyNot_ and leaves folder_ empty. Join moves the calling process in through
 * cgroup.procs, OomKills reads the group's oom_kill counter, and the destructor removes the
 * folder.
 */
#include "ControlGroup.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

namespace {

// The folder of this process's own memory control group, found the plain way (the hierarchy
// mounted whole at its usual place): in the version-1 memory hierarchy when there is one, else in
// version 2; empty when there is none such.
std::string OwnGroupFolder(bool& version1) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::string v2;
    // Each line reads hierarchy-id:controllers:path, for example "4:cpu,memory:/a", which in
    // version 1 gives /sys/fs/cgroup/memory/a.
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
            version1 = true;
            return "/sys/fs/cgroup/memory" + path;
        }
        // A version-2 match is only remembered, so a version-1 memory line found later still wins.
        if (line.starts_with("0::") &&
            std::filesystem::exists("/sys/fs/cgroup" + path + "/memory.max")) {
            v2 = "/sys/fs/cgroup" + path;
        }
    }
    version1 = false;
    return v2;
}

long ReadKeyed(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string name;
    long value = 0;
    // Reads whitespace-separated name and value pairs; the exact name match keeps
    // "oom_kill_disable" from matching "oom_kill". Gives -1 when the key is absent or the file
    // unreadable.
    for (int n = 0; n < 64 && file >> name >> value; ++n) {
        if (name == key) {
            return value;
        }
    }
    return -1;
}

}  // namespace

CTestControlGroup::CTestControlGroup(size_t limit) {
    const std::string own = OwnGroupFolder(version1_);
    if (own.empty()) {
        whyNot_ = "no memory control group to make a group under";
        return;
    }
    // The process id plus a counter kept across calls keep folder names apart between processes
    // and between groups of one process.
    static int made = 0;
    const std::string folder =
        own + "/irvak-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error)) {
        whyNot_ = "cannot make a control group under " + own + ": " + error.message();
        return;
    }
    const std::string file = folder + (version1_ ? "/memory.limit_in_bytes" : "/memory.max");
    const std::string value = std::to_string(limit);
    std::ofstream(file) << value;
    // The write itself is unchecked, so reading back is the only proof; a value the kernel stores
    // in another form also counts as failure.
    std::ifstream readBack(file);
    std::string set;
    if (!std::getline(readBack, set) || set != value) {
        ::rmdir(folder.c_str());
        whyNot_ = "the group's memory limit cannot be set";
        return;
    }
    folder_ = folder;
}

CTestControlGroup::~CTestControlGroup() {
    if (!folder_.empty()) {
        ::rmdir(folder_.c_str());
    }
}

long CTestControlGroup::OomKills() const {
    return ReadKeyed(folder_ + (version1_ ? "/memory.oom_control" : "/memory.events"), "oom_kill");
}

bool CTestControlGroup::Join() const {
    std::ofstream procs(folder_ + "/cgroup.procs");
    // Flushing makes a refused write show in the stream's state before it is returned.
    procs << ::getpid() << std::flush;
    return static_cast<bool>(procs);
}

}  // namespace testsupport
