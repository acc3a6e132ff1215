#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/Event.h"
#include "base/Thread.h"

// A reader thread for one open descriptor: it waits in poll() for bytes together with a wake-up
// event, reads at most `readSize` bytes at a time and hands them to its owner. Stop sets a flag,
// wakes the thread and joins it, so the owner may close the descriptor afterwards.
class CDescriptorReader : private SockTools::Win32::CThread {
public:
    using Clock = std::chrono::steady_clock;
    // Bytes of one read and the time they were read.
    using DataHandler = std::function<void(const uint8_t* data, size_t length, Clock::time_point)>;
    // A failed read (the error number; 0 for end of file or a hang-up). True to go on reading
    // after `retryDelayMs`, false to end the thread.
    using ErrorHandler = std::function<bool(int error)>;

    CDescriptorReader(int fd, size_t readSize, uint32_t retryDelayMs, DataHandler onData,
                      ErrorHandler onError);
    ~CDescriptorReader() override;

    void Start() { CThread::Start(); }
    void Stop();

private:
    unsigned Run() override;

    const int fd_;
    const uint32_t retryDelayMs_;
    std::vector<uint8_t> buffer_;
    DataHandler onData_;
    ErrorHandler onError_;
    std::atomic<bool> stop_{false};
    SockTools::Win32::CEventFd wake_;
};
