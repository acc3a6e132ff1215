#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace SockTools::Win32 {

// Waits without time limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A signalling event between threads. A manual-reset event stays set until Reset; an auto-reset
// event releases one waiter and resets itself.
class CEvent {
public:
    CEvent(bool manualReset, bool initialState);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent() = default;

    // True when the event is signalled within the time (kInfinite: no limit), false on time-out.
    bool Wait(uint32_t milliseconds);
    void Set();
    void Reset();
    bool IsSet() const;

private:
    mutable std::mutex lock_;
    std::condition_variable signalled_;
    const bool manualReset_;
    bool state_;
};

class CManualResetEvent : public CEvent {
public:
    explicit CManualResetEvent(bool initialState) : CEvent(true, initialState) {}
};

// A manual-reset event on an eventfd, for waits that poll() it together with other descriptors.
class CEventFd {
public:
    explicit CEventFd(bool initialState = false);
    CEventFd(const CEventFd&) = delete;
    CEventFd& operator=(const CEventFd&) = delete;
    ~CEventFd();

    void Set();
    void Reset();
    bool Wait(uint32_t milliseconds);
    int GetFd() const { return fd_; }

private:
    int fd_;
};

}  // namespace SockTools::Win32
