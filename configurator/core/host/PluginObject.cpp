/*
 * Forwards each request for one plug-in object through its module proxy, tagged with the object's
 * index, and records the outcome in atomics so that other threads never read a half-written value.
 * Request(code, request, status) is the core. The two-argument overload drops the status, and
 * RequestText repeats the core call with a larger buffer when the plug-in reports the length it
 * needs. SendText sends a zero-terminated text with no output buffer. Concurrent requests
 * overwrite the same last status and last error, so a caller that needs its own outcome uses the
 * overloads with an out parameter.
 */
#include "host/PluginObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/ModuleProxy.h"

CPluginObject::CPluginObject(CObjectModule::CModuleProxy* module, int32_t index, std::string name,
                             std::string idText)
    : module_(module), index_(index), name_(std::move(name)), idText_(std::move(idText)) {}

bool CPluginObject::Request(int32_t code, PluginRequest* request) {
    int32_t status = kPluginStatusOk;
    return Request(code, request, status);
}

namespace {

// Status 1 with the last error of a plug-in that memory ran out in.
bool IsNoMemoryFailure(int32_t status, const PluginRequest& request) {
    return status == kPluginStatusFailed && request.lastError == IRVAK_PLUGIN_ERROR_NO_MEMORY;
}

}  // namespace

bool CPluginObject::Request(int32_t code, PluginRequest* request, int32_t& status) {
    status = kPluginStatusOk;
    if (module_ == nullptr) {
        return false;
    }
    // Reset before the call. A call that ends without the plug-in setting a status (the
    // throwing-handler test) then leaves 0 instead of an earlier request's values.
    lastStatus_.store(kPluginStatusOk, std::memory_order_relaxed);
    lastError_.store(0, std::memory_order_relaxed);
    const bool called = module_->Request(index_, code, request, status);
    lastStatus_.store(status, std::memory_order_relaxed);
    if (request != nullptr) {
        lastError_.store(static_cast<int32_t>(request->lastError), std::memory_order_relaxed);
        // The out-of-memory flag is set only when the plug-in was actually called, and it is never
        // cleared.
        if (called && IsNoMemoryFailure(status, *request)) {
            ranOutOfMemory_.store(true, std::memory_order_relaxed);
        }
    }
    return called && status == kPluginStatusOk;
}

bool CPluginObject::RequestText(int32_t code, const void* input, uint32_t inputSize,
                                std::string& text, uint32_t firstBufferSize) {
    bool noMemory = false;
    return RequestText(code, input, inputSize, text, firstBufferSize, noMemory);
}

bool CPluginObject::RequestText(int32_t code, const void* input, uint32_t inputSize,
                                std::string& text, uint32_t firstBufferSize, bool& noMemory) {
    noMemory = false;
    // At least one byte, so a firstBufferSize of 0 still gives the plug-in a real buffer.
    std::vector<char> buffer(std::max<uint32_t>(firstBufferSize, 1));
    // The text may grow between two calls; three tries are plenty.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        PluginRequest request = MakePluginRequest(input, inputSize, buffer.data(), size);
        int32_t status = kPluginStatusOk;
        if (Request(code, &request, status)) {
            // strnlen is bounded by the buffer size, so an answer without a terminating zero
            // cannot be read past its end.
            text.assign(buffer.data(), strnlen(buffer.data(), size));
            return true;
        }
        // Another thread's request may change the last status meanwhile: this one's counts.
        noMemory = IsNoMemoryFailure(status, request);
        // A retry happens only after a failure that asks for more than was given, up to
        // kMaxTextSize (64 MiB). For example, with a first size of 1, a reported outputLength of
        // 20000 leads to a second call with 20000 bytes.
        if (status != kPluginStatusFailed || request.outputLength <= size ||
            request.outputLength > kMaxTextSize) {
            return false;
        }
        buffer.assign(request.outputLength, '\0');
    }
    return false;
}

bool CPluginObject::SendText(int32_t code, std::string_view text) {
    std::string input(text);
    PluginRequest request =
        MakePluginRequest(input.c_str(), static_cast<uint32_t>(input.size() + 1), nullptr, 0);
    return Request(code, &request);
}

std::string CPluginObject::GetTypeId() const {
    if (module_ == nullptr) {
        return {};
    }
    const char* typeId = module_->GetTypeId();
    // A null type id from the module becomes an empty string.
    return typeId != nullptr ? typeId : std::string();
}
