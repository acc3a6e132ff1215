/*
 * Provides process and /proc helpers for benchmarks on Linux. RunSelfNumbers starts this same
 * executable again with extra arguments and reads its standard output through a pipe until end of
 * file or the deadline. It then reaps the child with the time left and parses every word as a
 * number; RunSelf keeps the first. StatusBytes and GuiThreadCpuSeconds read memory and CPU figures
 * of the current process, and SpawnOn starts a program with one descriptor as its input and
 * output.
 */
#include "BenchProcess.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Passed to the spawn calls so that children get this process's environment.
extern char** environ;

namespace bench {

namespace {

// The pointers point into args, so args must outlive the result and stay unchanged meanwhile; the
// trailing null ends the list as exec expects.
std::vector<char*> MakeArgv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// The value after "key:" is in kB: "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152, as strtod skips
// the blanks and stops at " kB". The colon keeps a key from matching a longer one that starts with
// it.
double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) {
            return std::strtod(line.c_str() + key.size() + 1, nullptr) * 1024.0;
        }
    }
    return 0;
}

// Reading through rdbuf takes the whole stream without needing a size, which /proc files do not
// report.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The task whose id equals the process id is the main thread. The name in parentheses may hold
// spaces or ')', so fields are read after the last ')', and end + 2 skips ") " so that the first
// word read is field 3.
double GuiThreadCpuSeconds() {
    const std::string stat = FileText("/proc/self/task/" + std::to_string(::getpid()) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are clock ticks: for example, 250 + 50 ticks at 100 ticks per second give
    // 3.0 seconds.
    for (int n = 3; fields >> field && n <= 15; ++n) {
        if (n == 14 || n == 15) {  // utime, stime
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int SpawnOn(const std::vector<std::string>& args, int fd, const std::string& folder) {
    // MakeArgv needs writable strings, hence the copy.
    std::vector<std::string> copy = args;
    std::vector<char*> argv = MakeArgv(copy);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fd, 0);
    ::posix_spawn_file_actions_adddup2(&actions, fd, 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // An empty folder keeps the child in the current directory.
    if (!folder.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]; any nonzero result gives -1.
    const int result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

std::optional<std::vector<double>> RunSelfNumbers(const std::vector<std::string>& args,
                                                  int limitMs) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 onto descriptor 1 gives the child
    // a copy of the write end without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    // /proc/self/exe names this very executable, so posix_spawn needs no PATH search.
    std::vector<std::string> all = {"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = MakeArgv(all);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed above so that read sees end of file once the child's output
    // ends.
    if (result != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    char buffer[256];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Polling in 50 ms slices lets the loop notice the deadline even when the child prints
        // nothing.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // 0 means end of file; an error also ends the reading.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // The time left before the deadline, never below 0, is what the child is given to exit.
    const auto left = deadline - std::chrono::steady_clock::now();
    const int leftMs = static_cast<int>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    if (!testsupport::ReapChild(pid, leftMs)) {
        return std::nullopt;
    }
    std::vector<double> values;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // A word must be a number up to its last character: "12abc" or "x" turns the whole result
        // into nothing.
        if (end == word.c_str() || *end != '\0') {
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

std::optional<double> RunSelf(const std::vector<std::string>& args, int limitMs) {
    const std::optional<std::vector<double>> values = RunSelfNumbers(args, limitMs);
    // Empty output parses to an empty list, which also gives nothing here.
    if (!values || values->empty()) {
        return std::nullopt;
    }
    return values->front();
}

}  // namespace bench
