#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "channels/ByteReceiver.h"

// Keeps every byte a lower device hands up, and how often it was reset.
class RecordingReceiver : public IByteReceiver {
public:
    bool OnData(const uint8_t* data, size_t length) override {
        {
            std::lock_guard<std::mutex> lock(lock_);
            bytes_.append(reinterpret_cast<const char*>(data), length);
            ++calls_;
        }
        changed_.notify_all();
        return true;
    }
    void Reset() override {
        std::lock_guard<std::mutex> lock(lock_);
        ++resets_;
    }

    // Waits until at least `count` bytes arrived or the time ran out; returns what arrived.
    std::string WaitFor(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return bytes_.size() >= count; });
        return bytes_;
    }
    std::string Bytes() const {
        std::lock_guard<std::mutex> lock(lock_);
        return bytes_;
    }
    int Resets() const {
        std::lock_guard<std::mutex> lock(lock_);
        return resets_;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::string bytes_;
    int calls_ = 0;
    int resets_ = 0;
};
