/*
 * Implements the test host and its helpers. Answer stores one reply per code, and Callback records
 * every call and copies the stored reply into the device's buffer. IntBytes and QueryCall build
 * host answers and query buffers.
 */
#include "DeviceFixture.h"

#include <algorithm>
#include <cstring>

void CRecordingHost::Answer(int32_t code, std::vector<uint8_t> bytes, uint32_t reportedLength) {
    // The default UINT32_MAX means the reported length is simply the byte count.
    uint32_t length =
        reportedLength == UINT32_MAX ? static_cast<uint32_t>(bytes.size()) : reportedLength;
    answers_[code] = {std::move(bytes), length};
}

std::vector<CRecordingHost::Call> CRecordingHost::CallsOf(int32_t code) const {
    std::vector<Call> calls;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(calls),
                 [code](const Call& call) { return call.code == code; });
    return calls;
}

int32_t CRecordingHost::Callback(void* userValue, const char*, int32_t code, const void* input,
                                 uint32_t inputSize, void* output, uint32_t outputSize,
                                 uint32_t* outputLength) {
    auto* host = static_cast<CRecordingHost*>(userValue);
    const auto* in = static_cast<const uint8_t*>(input);
    // A null input records an empty call instead of reading from it.
    host->calls_.push_back({code, std::vector<uint8_t>(in, in + (in ? inputSize : 0))});
    auto reply = host->answers_.find(code);
    if (reply == host->answers_.end()) {
        // Parameter-change notices succeed even when unanswered; every other unknown code is
        // refused.
        return code == kHostCodeParameterChanged ? 1 : 0;
    }
    // Copies no more than the caller's buffer holds, but reports the stored length. This lets a
    // test have the host claim more than it wrote.
    size_t count = std::min<size_t>(reply->second.bytes.size(), outputSize);
    if (count > 0) {
        std::memcpy(output, reply->second.bytes.data(), count);
    }
    if (outputLength != nullptr) {
        *outputLength = reply->second.reportedLength;
    }
    return 1;
}

std::vector<uint8_t> IntBytes(const std::vector<int32_t>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(int32_t));
    if (!values.empty()) {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

QueryCall::QueryCall(int32_t kind, int outputSize) {
    query.kind = kind;
    if (outputSize >= 0) {
        // Filled with 0xCC so bytes the device did not write stand out. With a negative size,
        // output stays null and outputSize stays zero.
        output.assign(static_cast<size_t>(outputSize), 0xCC);
        query.output = output.data();
        query.outputSize = static_cast<uint32_t>(outputSize);
    }
}
