#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Event.h"
#include "link/LowerDevice.h"

// Base of the protocol objects that sit between a byte-stream channel's lower device and the
// connector. The lower device holds the object attached for a job; the object keeps a plain
// pointer back, cleared when the lower device lets it go.
class CProtocol : public std::enable_shared_from_this<CProtocol> {
public:
    CProtocol() = default;
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;
    virtual ~CProtocol() = default;

    // Binds this object and the lower device to each other (releasing the lower device's
    // previous protocol object); a null lower device fails.
    bool Attach(CLowerDevice* lowerDevice);
    CLowerDevice* GetLowerDevice() const;

    // Lower device Write; false when unbound.
    virtual bool Write(const void* data, size_t length);
    // Lower device WritePacket; false when unbound.
    virtual bool WritePacket(ByteBlock block);
    // True when the answer event is set within the time. Where the lower device allows it
    // (ReadOnCaller) the waiting thread reads the line itself, so that the answer reaches it
    // without a hand-off between threads; a wake-up (SignalAnswer) then ends the wait within one
    // slice.
    virtual bool Wait(uint32_t milliseconds);
    static constexpr uint32_t kReadSliceMs = 20;
    virtual void Reset() {}
    // Called on the lower device's reader thread with received bytes (base: refuses them).
    virtual bool OnData(const uint8_t* data, size_t length);

    // Sets the answer event; a cancelled job calls it to end a wait early. The wake-up is also
    // remembered until a request takes it, so that one arriving between two tries (when the
    // event is cleared) still ends the request.
    void SignalAnswer() {
        wakeRequested_ = true;
        answerEvent_.Set();
    }

private:
    friend class CLowerDevice;
    void SetLowerDevice(CLowerDevice* lowerDevice);
    void ForgetLowerDevice(CLowerDevice* lowerDevice);

protected:
    // True once after SignalAnswer.
    bool TakeWakeRequest() { return wakeRequested_.exchange(false); }
    // Hands what has already arrived (and was not read yet because the waiting thread reads
    // the line) to OnData, so that a Reset right after drops it as it drops what a reader
    // thread delivered.
    void TakeArrived();
    // The same, unless the last Wait ended with an answer read on this thread by a read that took
    // every byte that had arrived, less than `quiet` ago: for a peer that sends nothing unasked
    // within that time after its answer, nothing stale can have come since, and the look costs a
    // system call. Either way only once per answer.
    void TakeArrivedUnlessQuiet(std::chrono::milliseconds quiet);

    // Guards the binding and whatever a derived class shares between the reader thread and the
    // worker.
    mutable std::mutex lock_;
    SockTools::Win32::CEvent answerEvent_{false, false};

private:
    CLowerDevice* lowerDevice_ = nullptr;
    std::atomic<bool> wakeRequested_{false};
    // Of the worker that waits: when the read that brought the last answer left the input empty.
    std::optional<std::chrono::steady_clock::time_point> answerEmptiedInputAt_;
};
