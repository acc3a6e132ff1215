#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DescriptorRelay.h"

extern char** environ;

// A pseudo-terminal whose master side runs one of lrzsz's programs (a peer we did not write), as
// at the far end of a serial line: the configurator, or another lrzsz program, opens the terminal
// side by its path. The programs run in a working folder and take file names relative to it
// (lrzsz refuses other paths).
class LrzszPeer {
public:
    explicit LrzszPeer(std::string folder) : folder_(std::move(folder)) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof(name)) != 0) {
            return;
        }
        path_ = name;
    }
    LrzszPeer(const LrzszPeer&) = delete;
    LrzszPeer& operator=(const LrzszPeer&) = delete;
    ~LrzszPeer() {
        Finish(0);
        if (master_ >= 0) {
            ::close(master_);
        }
    }

    // The terminal side, for the sender.
    const std::string& Path() const { return path_; }
    bool IsReady() const { return !path_.empty(); }

    // Starts the program on the master side; the terminal side is open. The program reads and
    // writes a socket that a relay joins to the master. lrzsz's programs empty their terminal's
    // input right after each answer they write, and on a loaded machine a block that arrived
    // meanwhile was lost, and with it the blocks sent again after the NAK (rx read nothing more):
    // a socket has no such input to empty, so every byte the sender writes reaches the program.
    bool Run(std::vector<std::string> args) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            return false;
        }
        const bool started = Spawn(args, pair[1], pid_);
        ::close(pair[1]);
        if (!started) {
            ::close(pair[0]);
            return false;
        }
        programSide_ = pair[0];
        relay_ = std::make_unique<testsupport::DescriptorRelay>(master_, programSide_);
        return true;
    }

    // Starts a second program on the terminal side (the other end of the line).
    bool RunOnTerminal(std::vector<std::string> args) {
        int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        bool started = Spawn(args, fd, terminalPid_);
        ::close(fd);
        return started;
    }

    // Waits up to the time for the program on the master side to end (and ends it after it);
    // true when it ended by itself with exit code 0. A program on the terminal side is ended
    // then too: lrzsz's senders go on waiting for an answer that the receiver, gone, never
    // sends.
    bool Finish(int limitMs) {
        bool ok = Reap(pid_, limitMs);
        Reap(terminalPid_, 0);
        relay_.reset();
        if (programSide_ >= 0) {
            ::close(programSide_);
            programSide_ = -1;
        }
        return ok;
    }

private:
    bool Spawn(std::vector<std::string>& args, int fd, pid_t& pid) {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, fd, 0);
        ::posix_spawn_file_actions_adddup2(&actions, fd, 1);
        ::posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        ::posix_spawn_file_actions_addopen(&actions, 2, "lrzsz.log", O_WRONLY | O_CREAT | O_APPEND,
                                           0600);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int result = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (result != 0) {
            pid = -1;
        }
        return result == 0;
    }

    static bool Reap(pid_t& pid, int limitMs) {
        const bool ended = testsupport::ReapChild(pid, limitMs);
        pid = -1;
        return ended;
    }

    std::string folder_;
    int master_ = -1;
    std::string path_;
    pid_t pid_ = -1;
    pid_t terminalPid_ = -1;
    int programSide_ = -1;
    std::unique_ptr<testsupport::DescriptorRelay> relay_;
};
