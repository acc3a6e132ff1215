#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Event.h"
#include "base/Thread.h"

// A reader thread for one open descriptor: it waits in poll() for bytes together with a wake-up
// event, reads at most `readSize` bytes at a time and hands them to its owner. Stop sets a flag,
// wakes the thread and joins it, so the owner may close the descriptor afterwards. The owner may
// also hold the thread and read on its own thread (ReadNow): a worker that waits for a short
// answer then gets it without a hand-off between threads.
class CDescriptorReader : private SockTools::Win32::CThread {
public:
    using Clock = std::chrono::steady_clock;
    // Bytes of one read and the time they were read.
    using DataHandler = std::function<void(const uint8_t* data, size_t length, Clock::time_point)>;
    // A failed read (the error number; 0 for end of file or a hang-up; ENOMEM when memory ran
    // out in the data handler, whose bytes are lost). True to go on reading after
    // `retryDelayMs`, false to end the thread.
    using ErrorHandler = std::function<bool(int error)>;

    CDescriptorReader(int fd, size_t readSize, uint32_t retryDelayMs, DataHandler onData,
                      ErrorHandler onError);
    ~CDescriptorReader() override;

    void Start() { CThread::Start(); }
    void Stop();

    // Stops the thread's reading and returns once it has let go of the descriptor; it reads again
    // after Release. Holding a held reader does nothing.
    void Hold();
    void Release();
    bool IsHeld() const;
    // While held, on the calling thread: waits up to the time for bytes and hands what one read
    // gives to the data handler, or a failed read to the error handler, as the thread would.
    // True when bytes came.
    bool ReadNow(uint32_t milliseconds);
    // The time of the last ReadNow whose read took every byte that had arrived (it asked for
    // more than it got); none when that read filled the buffer, or the thread has read since.
    std::optional<Clock::time_point> InputEmptiedAt() const;

private:
    unsigned Run() override;
    // At the top of the thread's loop: parks while a hold is asked for; true when stopping.
    bool ParkWhileHeld();
    enum class Outcome { kData, kNothing, kFailedGoOn, kFailedStop };
    // Reads what poll() reported ready and hands it on; a failed read goes to the error handler.
    // `onCaller`: ReadNow's read, which notes whether it emptied the input.
    Outcome TakeReady(short revents, bool onCaller);

    const int fd_;
    const uint32_t retryDelayMs_;
    std::vector<uint8_t> buffer_;
    DataHandler onData_;
    ErrorHandler onError_;
    std::atomic<bool> stop_{false};
    SockTools::Win32::CEventFd wake_;
    mutable std::mutex holdLock_;
    std::condition_variable holdChanged_;
    bool holdAsked_ = false;    // guarded by holdLock_
    bool parked_ = false;       // guarded by holdLock_: the thread has let go of the descriptor
    bool threadEnded_ = false;  // guarded by holdLock_
    // InputEmptiedAt as nanoseconds of Clock; kNotEmptied for none.
    static constexpr int64_t kNotEmptied = INT64_MIN;
    std::atomic<int64_t> inputEmptiedAt_{kNotEmptied};
};
