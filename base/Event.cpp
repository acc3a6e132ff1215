/*
 * Provides two events. CEvent waits on a condition variable over a flag kept under a mutex.
 * CEventFd keeps its state in a nonblocking eventfd counter, nonzero meaning set, that poll() can
 * watch together with other descriptors. Failed system calls throw CWin32Exception with errno.
 */
#include "base/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/Exception.h"

namespace SockTools::Win32 {

CEvent::CEvent(bool manualReset, bool initialState)
    : manualReset_(manualReset), state_(initialState) {}

bool CEvent::Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(lock_);
    // The predicate absorbs spurious wakeups and sees a Set made before the wait began.
    auto isSet = [this] { return state_; };
    if (milliseconds == 0) {
        // Only a look: a timed wait of no time would still cost the system calls of one.
        if (!state_) {
            return false;
        }
    } else if (milliseconds == kInfinite) {
        signalled_.wait(lock, isSet);
    } else if (!signalled_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet)) {
        return false;
    }
    // An auto-reset event is taken under the lock, so only one of several woken waiters returns
    // true for one Set.
    if (!manualReset_) {
        state_ = false;
    }
    return true;
}

void CEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        state_ = true;
    }
    // Notifying after the lock is released spares the woken thread from blocking on it; a
    // manual-reset event wakes every waiter.
    if (manualReset_) {
        signalled_.notify_all();
    } else {
        signalled_.notify_one();
    }
}

void CEvent::Reset() {
    std::lock_guard<std::mutex> lock(lock_);
    state_ = false;
}

bool CEvent::IsSet() const {
    std::lock_guard<std::mutex> lock(lock_);
    return state_;
}

CEventFd::CEventFd(bool initialState) : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
        throw CWin32Exception("CEvent::Create()", errno);
    }
    if (initialState) {
        Set();
    }
}

CEventFd::~CEventFd() {
    ::close(fd_);
}

void CEventFd::Set() {
    uint64_t one = 1;
    // The counter stays nonzero until Reset; a full counter (EAGAIN) is still set.
    if (::write(fd_, &one, sizeof(one)) < 0 && errno != EAGAIN) {
        throw CWin32Exception("CEvent::Set()", errno);
    }
}

void CEventFd::Reset() {
    uint64_t value = 0;
    // Reading an eventfd returns its counter and zeroes it; EAGAIN means it was already zero.
    if (::read(fd_, &value, sizeof(value)) < 0 && errno != EAGAIN) {
        throw CWin32Exception("CEvent::Reset()", errno);
    }
}

bool CEventFd::Wait(uint32_t milliseconds) {
    pollfd p{fd_, POLLIN, 0};
    // The time left is recomputed after each interrupted poll, so EINTR does not lengthen the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int timeout = -1;
        if (milliseconds != kInfinite) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        int n = ::poll(&p, 1, timeout);
        if (n > 0) {
            // The counter is not read, so the event stays set for other waiters.
            return true;
        }
        if (n == 0) {
            return false;
        }
        if (errno != EINTR) {
            throw CWin32Exception("CEvent::Wait() - WaitForSingleObject", errno);
        }
    }
}

}  // namespace SockTools::Win32
