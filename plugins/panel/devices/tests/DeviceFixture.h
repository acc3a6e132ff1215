#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceAllocator.h"

// The program's side of the host callback for device tests: every call is recorded, and each
// code is answered with the bytes a test gave it (or refused).
class CRecordingHost {
public:
    struct Call {
        int32_t code;
        std::vector<uint8_t> input;
    };

    // Answers `code` with these bytes. A reported length larger than the bytes stands for a host
    // that claims more than it wrote.
    void Answer(int32_t code, std::vector<uint8_t> bytes, uint32_t reportedLength = UINT32_MAX);
    void Refuse(int32_t code) { answers_.erase(code); }
    void Attach(CDevice& device) { device.SetHostCallback(this, &Callback); }

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(int32_t code) const;

private:
    struct Reply {
        std::vector<uint8_t> bytes;
        uint32_t reportedLength;
    };
    static int32_t Callback(void* userValue, const char* typeId, int32_t code, const void* input,
                            uint32_t inputSize, void* output, uint32_t outputSize,
                            uint32_t* outputLength);

    std::vector<Call> calls_;
    std::map<int32_t, Reply> answers_;
};

// One device object of a class, made by its allocator under a type id, with the object ID 12
// and the recording host attached.
template <class TDevice>
class CDeviceFixture {
public:
    static constexpr int32_t kObjectId = 12;

    explicit CDeviceFixture(std::string typeId) : allocator_(std::move(typeId)) {
        int32_t index = allocator_.Create();
        EXPECT_GE(index, 0) << allocator_.GetName();
        object_ = allocator_.GetDevice(index);
        device_ = dynamic_cast<TDevice*>(object_.get());
        if (device_ == nullptr) {
            ADD_FAILURE() << "no device of the class for " << allocator_.GetName();
            return;
        }
        device_->SetName(allocator_.GetName());
        device_->SetConfigValue("ID", std::to_string(kObjectId));
        host_.Attach(*device_);
    }

    TDevice& operator*() { return *device_; }
    TDevice* operator->() { return device_; }
    CRecordingHost& Host() { return host_; }

private:
    TDeviceAllocator<TDevice> allocator_;
    std::shared_ptr<CDevice> object_;
    TDevice* device_ = nullptr;
    CRecordingHost host_;
};

// Little-endian bytes of 32-bit integers, for host answers.
std::vector<uint8_t> IntBytes(const std::vector<int32_t>& values);

// A query of a kind with an output buffer of `outputSize` bytes (none for a negative size).
struct QueryCall {
    explicit QueryCall(int32_t kind, int outputSize = 4096);
    QueryCall(const QueryCall&) = delete;
    QueryCall& operator=(const QueryCall&) = delete;
    PluginQuery query{};
    std::vector<uint8_t> output;
};
