/*
 * Runs test programs with a deadline. StartChild spawns one with its output to /dev/null.
 * ReapChild polls waitpid without blocking and sleeps between polls in WaitForEnd, and at the
 * deadline sends SIGTERM and collects the child. RunChild chains the two. A failed start gives pid
 * 0, which ReapChild turns into false with status -1.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

// Sleeps until the child ends or the deadline passes, on a process descriptor that becomes
// readable when the child ends; without one (an old kernel), in short naps.
void WaitForEnd(int pid, std::chrono::steady_clock::time_point deadline) {
    // On failure this gives -1, which sends the function to the short nap below.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto left = [&deadline] {
        return std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                            std::chrono::steady_clock::now())
            .count();
    };
    if (pidFd >= 0) {
        pollfd end{pidFd, POLLIN, 0};
        // poll returns 0 on timeout, so it is called again with the time left; readiness or an
        // error ends the loop, and the caller's waitpid decides either way.
        for (auto ms = left(); ms > 0 && ::poll(&end, 1, static_cast<int>(ms)) == 0; ms = left()) {
        }
        ::close(pidFd);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

bool ReapChild(int pid, int limitMs, int* waitStatus) {
    int ignored = 0;
    // A null status pointer is replaced by a local, so the code below needs no null checks.
    int& status = waitStatus != nullptr ? *waitStatus : ignored;
    status = -1;
    if (pid <= 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // WNOHANG makes waitpid return 0 while the child runs. On an error the status stays -1, which
    // WIFEXITED does not count as an exit, so the result is false.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, &status, 0);
            return false;
        }
        WaitForEnd(pid, deadline);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int StartChild(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return 0;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawn takes non-const pointers; the strings stay alive in `arguments` through the
        // spawn.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // argv[0] is used as a path as given, with no PATH search. posix_spawn returns an error
    // number, and any nonzero value gives 0.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

bool RunChild(const std::vector<std::string>& arguments, int limitMs, int* status) {
    if (status != nullptr) {
        *status = -1;
    }
    return ReapChild(StartChild(arguments), limitMs, status);
}

}  // namespace testsupport
