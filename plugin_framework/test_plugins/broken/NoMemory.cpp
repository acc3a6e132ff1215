// A broken test plug-in whose objects run out of memory on demand, so that a test chooses which
// object and which request fail for lack of memory. A configuration value "no-memory" makes the
// request that sets it (request 1) throw std::bad_alloc inside the plug-in; "refuse" makes it
// throw another exception, a plain failure. The key "NextObject" with one of those values makes
// the library's next object construction fail the same way, once.
#include <atomic>
#include <new>
#include <stdexcept>
#include <string_view>

#include "BrokenPlugin.h"

namespace {

constexpr PluginIdentity kIdentity{"EXT.BROKEN.MEMORY", "Нехватка памяти", 0x74};
constexpr std::string_view kNextObjectKey = "NextObject";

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
        Raise(FaultOf(value));
    }
};

}  // namespace

IRVAK_PLUGIN_MODULE_AS(kIdentity, CNoMemoryModule)
