// A broken test plug-in whose objects run out of memory on demand, so that a test chooses which
// object and which request fail for lack of memory. A configuration value "no-memory" makes the
// request that sets it (request 1) throw std::bad_alloc inside the plug-in; "refuse" makes it
// throw another exception, a plain failure. The key "NextObject" with one of those values makes
// the library's next object construction fail the same way, once. A value "no-memory@KEY" arms
// the object: its next setting of KEY runs out of memory; "no-memory@export" makes its next
// export of all its parameters (request 2 for id -1) run out of memory, "no-memory@query" its
// next family query (request 8).
#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "BrokenPlugin.h"

namespace {

constexpr PluginIdentity kIdentity{"EXT.BROKEN.MEMORY", "Нехватка памяти", 0x74};
constexpr std::string_view kNextObjectKey = "NextObject";
constexpr std::string_view kArmPrefix = "no-memory@";
constexpr std::string_view kExportFault = "export";
constexpr std::string_view kQueryFault = "query";

enum class Fault { kNone, kNoMemory, kRefuse };

std::atomic<Fault> gNextObjectFault{Fault::kNone};

Fault FaultOf(std::string_view value) {
    if (value == "no-memory") {
        return Fault::kNoMemory;
    }
    return value == "refuse" ? Fault::kRefuse : Fault::kNone;
}

void Raise(Fault fault) {
    if (fault == Fault::kNoMemory) {
        throw std::bad_alloc();
    }
    if (fault == Fault::kRefuse) {
        throw std::runtime_error("refused");
    }
}

class CNoMemoryModule : public CTestFlaggedModule {
public:
    explicit CNoMemoryModule(Allocator& allocator) : CTestFlaggedModule(allocator) {
        Raise(gNextObjectFault.exchange(Fault::kNone));
    }

    void OnConfigValueSet(std::string_view key, std::string_view value) override {
        if (key == kNextObjectKey) {
            gNextObjectFault = FaultOf(value);
            return;
        }
        std::lock_guard lock(lock_);
        if (value.starts_with(kArmPrefix)) {
            armed_ = value.substr(kArmPrefix.size());
            return;
        }
        if (!armed_.empty() && key == armed_) {
            armed_.clear();
            throw std::bad_alloc();
        }
        Raise(FaultOf(value));
    }

    bool Query(PluginQuery& query) override {
        if (TakeFault(kQueryFault)) {
            throw std::bad_alloc();
        }
        return CTestFlaggedModule::Query(query);
    }

    // Whether the object is armed with that fault; disarms it.
    bool TakeFault(std::string_view fault) {
        std::lock_guard lock(lock_);
        if (armed_ != fault) {
            return false;
        }
        armed_.clear();
        return true;
    }

private:
    std::mutex lock_;
    std::string armed_;  // the key whose next setting runs out of memory, or a request's fault
};

CPluginModule gModule(kIdentity,
                      std::make_unique<TDeviceAllocator<CNoMemoryModule>>(kIdentity.typeId));

bool ExportRunsOutOfMemory(int32_t index, int32_t code, const PluginRequest* request) {
    if (code != kPluginRequestExportParameters || request == nullptr || request->input == nullptr ||
        request->inputSize < sizeof(int32_t) ||
        *static_cast<const int32_t*>(request->input) != -1) {
        return false;
    }
    auto device =
        std::dynamic_pointer_cast<CNoMemoryModule>(gModule.GetAllocator().GetDevice(index));
    return device != nullptr && device->TakeFault(kExportFault);
}

}  // namespace

IRVAK_BROKEN_PLUGIN_INFO
IRVAK_BROKEN_PLUGIN_LOAD
IRVAK_BROKEN_PLUGIN_OBJECTS

IRVAK_PLUGIN_EXPORT int32_t PluginObjectHandler(int32_t index, int32_t code, PluginRequest* request,
                                                int32_t* status) {
    try {
        if (ExportRunsOutOfMemory(index, code, request)) {
            // Told as the framework tells a request that memory ran out for.
            request->lastError = IRVAK_PLUGIN_ERROR_NO_MEMORY;
            if (status != nullptr) {
                *status = kPluginStatusFailed;
            }
            return 0;
        }
    } catch (...) {
        // No exception leaves an entry point: the request then runs as usual.
    }
    return gModule.HandleRequest(index, code, request, status);
}
