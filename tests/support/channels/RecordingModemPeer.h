#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PseudoTerminal.h"
#include "WaitLimit.h"

// Header only, for suites that link irvak_device_simulator: a modem on a pseudo-terminal that
// records every byte the program writes to the line and writes each reply once the line has
// carried its command.
class CRecordingModemPeer {
public:
    using Replies = std::vector<std::pair<std::string, std::string>>;

    explicit CRecordingModemPeer(Replies replies)
        : replies_(std::move(replies)), thread_([this] { Run(); }) {}
    ~CRecordingModemPeer() {
        done_ = true;
        thread_.join();
    }
    const std::string& Path() const { return terminal_.Path(); }
    std::string Received() const {
        std::lock_guard lock(lock_);
        return received_;
    }
    // Everything the line has carried up to now, once the channel has let the line go: a mark
    // written through a descriptor of the test's own arrives behind whatever came before it.
    std::string ReceivedBeforeMark() {
        static const std::string kMark = "\x01mark\x01";
        const int fd = ::open(Path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, kMark.data(), kMark.size()), static_cast<ssize_t>(kMark.size()));
        ::close(fd);
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return Received().find(kMark) != std::string::npos; }));
        const std::string all = Received();
        return all.substr(0, all.find(kMark));
    }

private:
    void Run() {
        std::vector<bool> replied(replies_.size(), false);
        char buffer[512];
        // Bounded: the test ends long before.
        for (int i = 0; i < 100000 && !done_; ++i) {
            pollfd p{terminal_.MasterFd(), POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            const ssize_t n = ::read(terminal_.MasterFd(), buffer, sizeof(buffer));
            if (n <= 0) {
                continue;
            }
            std::string record;
            {
                std::lock_guard lock(lock_);
                received_.append(buffer, static_cast<size_t>(n));
                record = received_;
            }
            for (size_t r = 0; r < replies_.size(); ++r) {
                if (!replied[r] && record.find(replies_[r].first) != std::string::npos) {
                    replied[r] = true;
                    terminal_.Write(replies_[r].second);
                }
            }
        }
    }

    const Replies replies_;
    devsim::PseudoTerminal terminal_;
    mutable std::mutex lock_;
    std::string received_;  // guarded by lock_
    std::atomic<bool> done_{false};
    std::thread thread_;
};
