// The restart with huge pages for the heap: once, with the tunable added to what the environment
// already holds, and never when the tunable or the restart is already there.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "base/HugePageHeap.h"

namespace {

constexpr const char* kProbe = "IRVAK_HEAP_PROBE";

// In the restarted test program, before main: writes what the restart gave it and ends.
const bool kProbed = [] {
    const char* file = std::getenv(kProbe);
    if (file == nullptr) {
        return false;
    }
    std::ofstream out(file);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    out << (tunables != nullptr ? tunables : "<none>");
    out.close();
    _exit(0);
}();

// Runs the restart in a child process with that environment; the text the restarted program
// wrote, or "<no restart>" when the call returned.
std::string RestartWith(const char* tunables, bool restarted) {
    testsupport::TempFolder folder;
    const std::string file = folder.File("probe");
    const pid_t child = fork();
    if (child == 0) {
        setenv(kProbe, file.c_str(), 1);
        tunables != nullptr ? setenv("GLIBC_TUNABLES", tunables, 1) : unsetenv("GLIBC_TUNABLES");
        restarted ? setenv("IRVAK_HEAP_RESTARTED", "1", 1) : unsetenv("IRVAK_HEAP_RESTARTED");
        char name[] = "probe";
        char* argv[] = {name, nullptr};
        RestartWithHugePageHeap(argv);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        return "<no restart>";
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HugePageHeap, RestartsOnceWithTheTunableAddedToTheEnvironment) {
    EXPECT_FALSE(kProbed);
    const struct {
        const char* tunables;
        bool restarted;
        const char* expected;
    } cases[] = {
        {nullptr, false, "glibc.malloc.hugetlb=1"},
        {"", false, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", false, "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", false, "<no restart>"},  // the user's choice stands
        {nullptr, true, "<no restart>"},                    // a glibc that dropped it: no loop
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RestartWith(c.tunables, c.restarted), c.expected)
            << (c.tunables != nullptr ? c.tunables : "<unset>") << " restarted=" << c.restarted;
    }
}

// In a child process: whether a block of 10 MB, made and freed, came from a mapping of its own.
bool LargeBlockIsMapped(bool keepInHeap) {
    const pid_t child = fork();
    if (child == 0) {
        if (keepInHeap) {
            KeepLargeBlocksInHeap();
        }
        const size_t before = mallinfo2().hblks;
        auto* block = static_cast<volatile char*>(std::malloc(10 * 1024 * 1024));
        block[0] = 1;  // used, so the compiler keeps the block
        const size_t during = mallinfo2().hblks;
        std::free(const_cast<char*>(block));
        _exit(during > before ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(HugePageHeap, LargeBlocksComeFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's allocator takes the place of glibc's";
    }
    EXPECT_TRUE(LargeBlockIsMapped(false));  // glibc's start-up threshold: a mapping of its own
    EXPECT_FALSE(LargeBlockIsMapped(true));
}

}  // namespace
