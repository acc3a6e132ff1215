/*
 * Relays bytes both ways between two descriptors on one thread. The constructor makes both
 * descriptors non-blocking and starts Run. Run polls a stop event and each side still open, reads
 * up to 4096 bytes from a ready side and hands them to WriteAll for the other side. A direction
 * ends on end of file, a read error or a failed write. Run returns when both directions have
 * ended, the event fires or poll fails. Stop, which the destructor also calls, sets the event and
 * joins; a second call finds the thread no longer joinable.
 */
#include "DescriptorRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

DescriptorRelay::DescriptorRelay(int first, int second) : fds_{first, second} {
    for (int fd : fds_) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    thread_ = std::thread([this] { Run(); });
}

DescriptorRelay::~DescriptorRelay() {
    Stop();
}

void DescriptorRelay::Stop() {
    stop_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DescriptorRelay::Run() {
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        // A side that has already ended gets descriptor -1, which poll skips, so that side no
        // longer wakes the loop.
        pollfd fds[3] = {{stop_.GetFd(), POLLIN, 0},
                         {open[0] ? fds_[0] : -1, POLLIN, 0},
                         {open[1] ? fds_[1] : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        for (int from = 0; from < 2; ++from) {
            if (!open[from] || fds[from + 1].revents == 0) {
                continue;
            }
            uint8_t buffer[4096];
            const ssize_t n = ::read(fds_[from], buffer, sizeof(buffer));
            // A wake-up with nothing to read yet is retried, but not when poll also reported a
            // hang-up or error on that side.
            if (n < 0 && (errno == EINTR || errno == EAGAIN) &&
                (fds[from + 1].revents & (POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const int to = fds_[1 - from];
            if (n <= 0 || !WriteAll(to, buffer, static_cast<size_t>(n))) {
                open[from] = false;
                ::shutdown(to, SHUT_WR);  // not a socket: nothing to shut down
            }
        }
    }
}

bool DescriptorRelay::WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL makes a closed peer fail with EPIPE instead of raising SIGPIPE; a pipe or
        // terminal answers ENOTSOCK and is written with write instead.
        ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            n = ::write(fd, data, length);
        }
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || errno != EAGAIN) {
            return false;
        }
        // When the side is full, this waits for room or for the stop event; stopping gives up the
        // rest of the bytes and ends the direction.
        pollfd fds[2] = {{stop_.GetFd(), POLLIN, 0}, {fd, POLLOUT, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return false;
        }
        if (fds[0].revents != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
