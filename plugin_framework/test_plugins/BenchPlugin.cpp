// The benchmark's plug-in: the test transmitter class under a delivered type id. Compiled once
// and linked into 52 modules; each module names its type id in BenchPluginTypeId.cpp.
#include "TestDevices.h"
#include "plugin_framework/PluginModule.h"

extern const char kBenchPluginTypeId[];

namespace {

PluginIdentity BenchIdentity() {
    const PluginIdentity* identity = FindPluginIdentity(kBenchPluginTypeId);
    return identity != nullptr ? *identity : PluginIdentity{kBenchPluginTypeId, "", 0};
}

}  // namespace

IRVAK_PLUGIN_MODULE_AS(BenchIdentity(), CTestTransmitter)
