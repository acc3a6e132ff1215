#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "link/LowerDevice.h"

// A lower device for protocol tests: records every write and may answer it through the bound
// protocol, as a reader thread would.
class CFakeLowerDevice : public CLowerDevice {
public:
    using Responder = std::function<void(CFakeLowerDevice&, const std::vector<uint8_t>&)>;

    CFakeLowerDevice() : CLowerDevice("FAKE") {}

    bool WritePacket(ByteBlock block) override { return Write(block.data, block.length); }
    bool Write(const void* data, size_t length) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::vector<uint8_t> written(bytes, bytes + length);
        Responder responder;
        {
            std::lock_guard<std::mutex> lock(lock_);
            writes_.push_back(written);
            responder = responder_;
        }
        if (responder) {
            responder(*this, written);
        }
        return !failWrites_;
    }

    // Hands bytes to the bound protocol as the reader thread does.
    bool Receive(const std::vector<uint8_t>& bytes) {
        return DeliverToProtocol(bytes.data(), bytes.size());
    }

    void SetResponder(Responder responder) {
        std::lock_guard<std::mutex> lock(lock_);
        responder_ = std::move(responder);
    }
    void SetFailWrites(bool fail) { failWrites_ = fail; }
    std::vector<std::vector<uint8_t>> GetWrites() const {
        std::lock_guard<std::mutex> lock(lock_);
        return writes_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::vector<uint8_t>> writes_;
    Responder responder_;
    bool failWrites_ = false;
};
