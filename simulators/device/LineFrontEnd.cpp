/*
 * Runs the serving thread of a line front end. Start serves the master end of a new
 * pseudo-terminal, and StartOn opens a path non-blocking and raw; both finish in Run. Serve polls
 * the line together with the stop event, passes bytes to OnLineBytes and calls OnIdle after a
 * silent time-out. WriteLine and Pause also wake on the stop event. Stop sets the flag, signals
 * the event and joins the thread before closing the descriptor.
 */
#include "LineFrontEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace devsim {

CLineFrontEnd::CLineFrontEnd(std::shared_ptr<CDeviceEngine> engine) : session_(std::move(engine)) {}

CLineFrontEnd::~CLineFrontEnd() {
    Stop();
}

bool CLineFrontEnd::Start(std::string& error) {
    try {
        terminal_ = std::make_unique<PseudoTerminal>();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    fd_ = terminal_->MasterFd();
    // The master descriptor belongs to terminal_, which is released in Stop instead of being
    // closed here.
    ownsFd_ = false;
    path_ = terminal_->Path();
    return Run(error);
}

bool CLineFrontEnd::StartOn(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    ownsFd_ = true;
    termios settings{};
    // Raw mode is applied only when the attributes can be read; a path that is not a terminal is
    // still served.
    if (::tcgetattr(fd_, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
    path_ = path;
    return Run(error);
}

bool CLineFrontEnd::Run(std::string& error) {
    try {
        thread_ = std::thread([this] { Serve(); });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void CLineFrontEnd::Stop() {
    // The flag and the event come first so that a thread blocked in poll wakes; joining before the
    // close keeps the thread from using a closed descriptor.
    stopping_ = true;
    stop_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (ownsFd_ && fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    terminal_.reset();
}

bool CLineFrontEnd::WriteLine(const uint8_t* data, size_t length) {
    // Partial writes move on. On EAGAIN or EINTR the loop waits up to 100 ms for room or for a
    // stop; it is false on other errors or when a stop leaves bytes unsent.
    while (length > 0 && !stopping_) {
        ssize_t n = ::write(fd_, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd waits[2] = {{fd_, POLLOUT, 0}, {stop_.GetFd(), POLLIN, 0}};
        ::poll(waits, 2, 100);
    }
    return length == 0;
}

bool CLineFrontEnd::Pause(uint32_t milliseconds) {
    pollfd p{stop_.GetFd(), POLLIN, 0};
    // True only when the full time passed with no stop signal; a stop or a poll error gives false.
    return ::poll(&p, 1, static_cast<int>(milliseconds)) == 0;
}

void CLineFrontEnd::Serve() {
    uint8_t buffer[4096];
    while (!stopping_) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {stop_.GetFd(), POLLIN, 0}};
        // A time-out of -1 makes poll wait with no limit, so OnIdle is never called.
        const int ready = ::poll(waits, 2, GetIdleTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            return;
        }
        // The stop event is checked before the line, so no bytes are read once Stop has signalled.
        if (waits[1].revents != 0) {
            return;
        }
        if (ready == 0) {
            OnIdle();
            continue;
        }
        if (waits[0].revents == 0) {
            continue;
        }
        ssize_t n = ::read(fd_, buffer, sizeof(buffer));
        if (n > 0) {
            OnLineBytes(buffer, static_cast<size_t>(n), Clock::now());
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The far side of an opened terminal went away; wait a little and look again.
            if (!Pause(50)) {
                return;
            }
        }
    }
}

}  // namespace devsim
