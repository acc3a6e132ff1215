#include "base/HugePageHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHugePages = "glibc.malloc.hugetlb=1";
// Set before the restart, so that a glibc which drops the tunable cannot make a restart loop.
constexpr const char* kRestarted = "IRVAK_HEAP_RESTARTED";
// glibc's own ceiling for the threshold it raises (DEFAULT_MMAP_THRESHOLD_MAX on 64 bits).
constexpr int kLargeBlockLimit = 32 * 1024 * 1024;
}  // namespace

void RestartWithHugePageHeap(char** argv) {
    const char* tunables = std::getenv(kTunables);
    if (std::getenv(kRestarted) != nullptr ||
        (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr)) {
        return;
    }
    const std::string previous = tunables != nullptr ? tunables : "";
    const std::string value = previous.empty() ? kHugePages : previous + ":" + kHugePages;
    setenv(kRestarted, "1", 1);
    setenv(kTunables, value.c_str(), 1);
    execv("/proc/self/exe", argv);
    // No restart: the environment is left as it was found, apart from the marker.
    if (tunables != nullptr) {
        setenv(kTunables, previous.c_str(), 1);
    } else {
        unsetenv(kTunables);
    }
}

void KeepLargeBlocksInHeap() {
    mallopt(M_MMAP_THRESHOLD, kLargeBlockLimit);
}

void ShareOneHeap() {
    mallopt(M_ARENA_MAX, 1);
}
