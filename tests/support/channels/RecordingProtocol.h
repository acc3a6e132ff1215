#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/Protocol.h"

// A protocol object that keeps every byte its lower device hands up, and counts its resets.
class RecordingProtocol : public CProtocol {
public:
    bool OnData(const uint8_t* data, size_t length) override {
        {
            std::lock_guard<std::mutex> lock(recordLock_);
            bytes_.append(reinterpret_cast<const char*>(data), length);
        }
        changed_.notify_all();
        return true;
    }
    void Reset() override {
        std::lock_guard<std::mutex> lock(recordLock_);
        ++resets_;
    }

    // Waits until at least `count` bytes arrived or the time ran out; returns what arrived.
    std::string WaitFor(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(recordLock_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return bytes_.size() >= count; });
        return bytes_;
    }
    std::string Bytes() const {
        std::lock_guard<std::mutex> lock(recordLock_);
        return bytes_;
    }
    int Resets() const {
        std::lock_guard<std::mutex> lock(recordLock_);
        return resets_;
    }

private:
    mutable std::mutex recordLock_;
    std::condition_variable changed_;
    std::string bytes_;
    int resets_ = 0;
};
