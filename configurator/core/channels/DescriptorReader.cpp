/*
 * Runs one descriptor's reader thread and lets its owner borrow the reads. The thread loop parks
 * at its top while a hold is asked for; otherwise it polls the descriptor together with the wake
 * event and passes ready input through TakeReady to the data or error handler. Hold, Release and
 * Stop meet the loop through holdLock_ and holdChanged_, and the wake event breaks the loop's
 * poll. While held, ReadNow runs the same TakeReady on the caller's thread and notes whether that
 * read emptied the input.
 */
#include "channels/DescriptorReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <new>

CDescriptorReader::CDescriptorReader(int fd, size_t readSize, uint32_t retryDelayMs,
                                     DataHandler onData, ErrorHandler onError)
    : fd_(fd),
      retryDelayMs_(retryDelayMs),
      buffer_(readSize),
      onData_(std::move(onData)),
      onError_(std::move(onError)) {}

// Stopping here keeps the thread from touching the descriptor or the handlers after the members
// are gone.
CDescriptorReader::~CDescriptorReader() {
    Stop();
}

void CDescriptorReader::Stop() {
    {
        std::lock_guard lock(holdLock_);
        // Set under holdLock_, so a thread inside ParkWhileHeld's wait cannot test the predicate,
        // miss the change and then sleep through the notify.
        stop_ = true;
    }
    holdChanged_.notify_all();
    // The event reaches a thread blocked in poll() or in the retry pause, where the condition
    // variable cannot.
    wake_.Set();
    Wait();
}

void CDescriptorReader::Hold() {
    std::unique_lock lock(holdLock_);
    // A second Hold returns at once, without waiting again for the park.
    if (holdAsked_) {
        return;
    }
    holdAsked_ = true;
    wake_.Set();
    // The wait also ends when the thread has ended or is not started, since no thread would ever
    // park then.
    holdChanged_.wait(lock, [this] { return parked_ || threadEnded_ || !IsStarted(); });
}

void CDescriptorReader::Release() {
    {
        std::lock_guard lock(holdLock_);
        holdAsked_ = false;
    }
    holdChanged_.notify_all();
}

bool CDescriptorReader::IsHeld() const {
    std::lock_guard lock(holdLock_);
    return holdAsked_;
}

bool CDescriptorReader::ParkWhileHeld() {
    std::unique_lock lock(holdLock_);
    // With no hold asked, this just reports the stop; a stop already set wins over a hold.
    if (!holdAsked_ || stop_) {
        return stop_;
    }
    parked_ = true;
    // Wakes the Hold caller that waits for parked_.
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return !holdAsked_ || stop_; });
    parked_ = false;
    return stop_;
}

CDescriptorReader::Outcome CDescriptorReader::TakeReady(short revents, bool onCaller) {
    // Cleared first, so a read that fails, finds nothing or fills the buffer leaves no mark.
    inputEmptiedAt_.store(kNotEmptied, std::memory_order_relaxed);
    int error = 0;
    if ((revents & POLLIN) != 0) {
        ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            const Clock::time_point now = Clock::now();
            // A read shorter than the buffer took all that was waiting: with a 256-byte buffer, a
            // 40-byte read marks its time, while a 256-byte read leaves none, as more may be
            // pending.
            if (onCaller && static_cast<size_t>(n) < buffer_.size()) {
                inputEmptiedAt_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
            }
            try {
                onData_(buffer_.data(), static_cast<size_t>(n), now);
                return Outcome::kData;
            } catch (const std::bad_alloc&) {
                // The bytes are lost: a failed read, which the owner deals with as with any.
                LogFault("Descriptor reader", "out of memory, the bytes read are dropped");
                return onError_(ENOMEM) ? Outcome::kFailedGoOn : Outcome::kFailedStop;
            }
        }
        // EAGAIN and EINTR are no failure; the caller just polls again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return Outcome::kNothing;
        }
        // A zero-length read, end of file, reaches the error handler as 0.
        error = n < 0 ? errno : 0;
    } else if ((revents & POLLNVAL) != 0) {
        error = EBADF;
    } else if ((revents & POLLERR) != 0) {
        error = EIO;
    }
    return onError_(error) ? Outcome::kFailedGoOn : Outcome::kFailedStop;
}

bool CDescriptorReader::ReadNow(uint32_t milliseconds) {
    inputEmptiedAt_.store(kNotEmptied, std::memory_order_relaxed);
    pollfd wait{fd_, POLLIN, 0};
    // A timeout or a failed poll answers false without calling either handler.
    if (::poll(&wait, 1, static_cast<int>(milliseconds)) <= 0) {
        return false;
    }
    return TakeReady(wait.revents, true) == Outcome::kData;
}

std::optional<CDescriptorReader::Clock::time_point> CDescriptorReader::InputEmptiedAt() const {
    const int64_t at = inputEmptiedAt_.load(std::memory_order_relaxed);
    if (at == kNotEmptied) {
        return std::nullopt;
    }
    return Clock::time_point(Clock::duration(at));
}

unsigned CDescriptorReader::Run() {
    unsigned result = 0;
    while (!ParkWhileHeld()) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_.GetFd(), POLLIN, 0}};
        // No time limit: only input, a descriptor error or the wake event ends the wait.
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            result = 1;
            break;
        }
        if (stop_) {
            break;
        }
        // Checked before the descriptor, so a hold takes effect even when bytes are ready; they
        // stay for the next read.
        if ((waits[1].revents & POLLIN) != 0) {
            wake_.Reset();  // a hold: the loop's top parks
            continue;
        }
        const Outcome outcome = TakeReady(waits[0].revents, false);
        if (outcome == Outcome::kFailedStop) {
            break;
        }
        if (outcome == Outcome::kFailedGoOn) {
            // Pause before the next try; a stop or a hold ends the pause at once.
            pollfd pause{wake_.GetFd(), POLLIN, 0};
            ::poll(&pause, 1, static_cast<int>(retryDelayMs_));
        }
    }
    {
        std::lock_guard lock(holdLock_);
        // Lets a Hold made after the thread ended return instead of waiting for a park that never
        // comes.
        threadEnded_ = true;
    }
    holdChanged_.notify_all();
    return result;
}
