/*
 * Implements the protocol side of the binding and the worker's wait for an answer. Writes go
 * through the lower device fetched under the lock. Wait checks the answer event between short
 * reads made on the calling thread. It also records whether the read that brought the last answer
 * emptied the input, which lets TakeArrivedUnlessQuiet skip one extra poll.
 */
#include "link/Protocol.h"

#include <algorithm>
#include <chrono>

bool CProtocol::Attach(CLowerDevice* lowerDevice) {
    if (lowerDevice == nullptr) {
        return false;
    }
    // shared_from_this needs this object to be held by a shared_ptr already; BindProtocol then
    // calls SetLowerDevice back on it.
    lowerDevice->BindProtocol(shared_from_this());
    return true;
}

CLowerDevice* CProtocol::GetLowerDevice() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lowerDevice_;
}

void CProtocol::SetLowerDevice(CLowerDevice* lowerDevice) {
    std::lock_guard<std::mutex> lock(lock_);
    lowerDevice_ = lowerDevice;
}

void CProtocol::ForgetLowerDevice(CLowerDevice* lowerDevice) {
    std::lock_guard<std::mutex> lock(lock_);
    if (lowerDevice_ == lowerDevice) {
        lowerDevice_ = nullptr;
    }
}

bool CProtocol::Write(const void* data, size_t length) {
    CLowerDevice* lowerDevice = GetLowerDevice();
    return lowerDevice != nullptr && lowerDevice->Write(data, length);
}

bool CProtocol::WritePacket(ByteBlock block) {
    CLowerDevice* lowerDevice = GetLowerDevice();
    return lowerDevice != nullptr && lowerDevice->WritePacket(block);
}

bool CProtocol::Wait(uint32_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    CLowerDevice* lowerDevice = GetLowerDevice();
    // Cleared first, so a time is kept only for an answer that this wait read itself.
    answerEmptiedInputAt_.reset();
    bool readHere = false;
    while (true) {
        if (answerEvent_.Wait(0)) {
            if (readHere) {
                answerEmptiedInputAt_ = lowerDevice->InputEmptiedAt();
            }
            return true;
        }
        // Rounded up, so that a wait never ends before its time.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        // Each read lasts at most 20 ms, so a 45 ms wait reads for 20, 20 and then 5 ms, checking
        // the event between them.
        const uint32_t slice = std::min<uint32_t>(static_cast<uint32_t>(left), kReadSliceMs);
        if (lowerDevice == nullptr || !lowerDevice->ReadOnCaller(slice)) {
            // A device that cannot be read on this thread falls back to blocking on the event for
            // the whole remaining time.
            return answerEvent_.Wait(static_cast<uint32_t>(left));
        }
        readHere = true;
    }
}

void CProtocol::TakeArrived() {
    answerEmptiedInputAt_.reset();
    if (CLowerDevice* lowerDevice = GetLowerDevice()) {
        // A zero time only takes what has already arrived, without waiting.
        lowerDevice->ReadOnCaller(0);
    }
}

void CProtocol::TakeArrivedUnlessQuiet(std::chrono::milliseconds quiet) {
    const auto emptied = answerEmptiedInputAt_;
    if (emptied && std::chrono::steady_clock::now() - *emptied < quiet) {
        // Resetting the time makes the skip happen at most once per answer.
        answerEmptiedInputAt_.reset();
        return;
    }
    TakeArrived();
}

bool CProtocol::OnData(const uint8_t* /*data*/, size_t /*length*/) {
    return false;
}
