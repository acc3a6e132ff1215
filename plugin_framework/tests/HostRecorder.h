#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IrvakPluginApi.h"

// A fake program for device objects: records every host callback and answers codes 3 to 7 with
// the bytes set for them, for any object or for the object ID the input names.
class HostRecorder {
public:
    struct Call {
        std::string typeId;
        int32_t code = 0;
        std::vector<uint8_t> input;
    };

    static int32_t Callback(void* userValue, const char* typeId, int32_t code, const void* input,
                            uint32_t inputSize, void* output, uint32_t outputSize,
                            uint32_t* outputLength) {
        return static_cast<HostRecorder*>(userValue)->Handle(typeId, code, input, inputSize, output,
                                                             outputSize, outputLength);
    }

    // The input of request 11 that hands this recorder to an object.
    PluginHostCallbackSetup Setup() { return {this, &HostRecorder::Callback}; }

    void SetAnswer(int32_t code, std::vector<uint8_t> bytes) {
        std::lock_guard lock(lock_);
        answers_[code] = std::move(bytes);
    }

    // The answer to a code whose input is this object ID; it wins over the answer for any object.
    void SetAnswerFor(int32_t code, int32_t objectId, std::vector<uint8_t> bytes) {
        std::lock_guard lock(lock_);
        objectAnswers_[{code, objectId}] = std::move(bytes);
    }

    std::vector<Call> Calls() const {
        std::lock_guard lock(lock_);
        return calls_;
    }
    std::vector<Call> CallsOf(int32_t code) const {
        std::vector<Call> found;
        for (const Call& call : Calls()) {
            if (call.code == code) {
                found.push_back(call);
            }
        }
        return found;
    }
    // The texts of the code-2 calls, in order.
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const Call& call : CallsOf(kHostCodeTabShown)) {
            captions.emplace_back(call.input.begin(), call.input.end());
        }
        return captions;
    }
    // The {object ID, command code} pairs of the code-1 calls, in order.
    std::vector<std::pair<int32_t, int32_t>> Edits() const {
        std::vector<std::pair<int32_t, int32_t>> edits;
        for (const Call& call : CallsOf(kHostCodeParameterChanged)) {
            int32_t values[2] = {};
            if (call.input.size() == sizeof values) {
                std::memcpy(values, call.input.data(), sizeof values);
            }
            edits.emplace_back(values[0], values[1]);
        }
        return edits;
    }

private:
    int32_t Handle(const char* typeId, int32_t code, const void* input, uint32_t inputSize,
                   void* output, uint32_t outputSize, uint32_t* outputLength) {
        std::lock_guard lock(lock_);
        Call call;
        call.typeId = typeId != nullptr ? typeId : "";
        call.code = code;
        const auto* bytes = static_cast<const uint8_t*>(input);
        if (bytes != nullptr) {
            call.input.assign(bytes, bytes + inputSize);
        }
        calls_.push_back(std::move(call));
        const std::vector<uint8_t>* answer = FindAnswer(code, calls_.back().input);
        if (answer == nullptr) {
            return code == kHostCodeParameterChanged || code == kHostCodeTabShown ? 1 : 0;
        }
        if (output == nullptr || outputLength == nullptr || answer->size() > outputSize) {
            return 0;
        }
        if (!answer->empty()) {
            std::memcpy(output, answer->data(), answer->size());
        }
        *outputLength = static_cast<uint32_t>(answer->size());
        return 1;
    }

    const std::vector<uint8_t>* FindAnswer(int32_t code, const std::vector<uint8_t>& input) const {
        if (input.size() >= sizeof(int32_t)) {
            int32_t objectId = 0;
            std::memcpy(&objectId, input.data(), sizeof objectId);
            auto found = objectAnswers_.find({code, objectId});
            if (found != objectAnswers_.end()) {
                return &found->second;
            }
        }
        auto found = answers_.find(code);
        return found != answers_.end() ? &found->second : nullptr;
    }

    mutable std::mutex lock_;
    std::vector<Call> calls_;
    std::map<int32_t, std::vector<uint8_t>> answers_;
    std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> objectAnswers_;
};
