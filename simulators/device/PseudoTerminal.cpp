/*
 * Creates a pseudo-terminal pair and gives the master side a retrying write and reads with a time
 * limit. The constructor opens the master, unlocks it, opens the terminal side by its name and
 * sets that side raw. The master is made non-blocking, so Write and the read helper wait in poll
 * instead of in write or read. Read, ReadUntil and Drain share one loop and differ only in when it
 * stops. Close releases both descriptors and marks them -1, so the destructor's second Close does
 * nothing.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace devsim {

PseudoTerminal::PseudoTerminal() {
    // O_NOCTTY keeps the pseudo-terminal from becoming the process's controlling terminal; grantpt
    // and unlockpt must succeed before the terminal side can be opened.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("cannot create a pseudo-terminal");
    }
    char name[128];
    // The terminal's path is written into the local buffer and kept in path_, which the far end
    // opens.
    if (::ptsname_r(master_, name, sizeof(name)) != 0) {
        throw std::runtime_error("cannot name the pseudo-terminal");
    }
    path_ = name;
    terminal_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (terminal_ < 0 || ::tcgetattr(terminal_, &settings) != 0) {
        throw std::runtime_error("cannot open the pseudo-terminal");
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(terminal_, TCSANOW, &settings);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

void PseudoTerminal::Close() {
    if (terminal_ >= 0) {
        ::close(terminal_);
        terminal_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

bool PseudoTerminal::Write(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        // EINTR or EAGAIN waits up to 100 ms for room and retries, so a full buffer never ends the
        // write; any other error or a zero return gives false, perhaps after part of the bytes
        // went out.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

namespace {

// Reads from the descriptor until `done` says so or the time runs out.
template <typename Done>
std::string ReadWhile(int fd, int timeoutMs, Done done) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The test runs before every read, so a test that already holds on the empty text returns at
    // once.
    while (!done(text)) {
        // The time left is worked out again on each pass, so the whole call never waits past
        // timeoutMs: with 500 ms and a read after 200 ms, the next poll waits at most 300 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or error goes back to the deadline check, which ends the loop once the
        // time is used up.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[512];
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return text;
}

}  // namespace

std::string PseudoTerminal::Read(size_t count, int timeoutMs) const {
    // Each read takes up to 512 bytes, so the result can hold more than count bytes.
    return ReadWhile(master_, timeoutMs,
                     [count](const std::string& t) { return t.size() >= count; });
}

std::string PseudoTerminal::ReadUntil(std::string_view needle, int timeoutMs) const {
    return ReadWhile(master_, timeoutMs, [needle](const std::string& t) {
        // The whole text is searched on each pass, so a needle split across two reads is still
        // found.
        return t.find(needle) != std::string::npos;
    });
}

std::string PseudoTerminal::Drain(int timeoutMs) const {
    // The test never holds, so this always waits the full timeoutMs unless end of file or an error
    // comes first.
    return ReadWhile(master_, timeoutMs, [](const std::string&) { return false; });
}

}  // namespace devsim
