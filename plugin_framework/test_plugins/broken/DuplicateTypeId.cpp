// A broken test plug-in: reports the type id of "SPI.TEST.01" (display name "Дубликат"). The
// first library found for a type id wins; the other one is loaded, unloaded and freed.
#include "BrokenPlugin.h"

namespace {
constexpr PluginIdentity kIdentity{"SPI.TEST.01", "Дубликат", 0x10060};
}  // namespace

IRVAK_BROKEN_PLUGIN_MODULE(kIdentity)
IRVAK_BROKEN_PLUGIN_INFO
IRVAK_BROKEN_PLUGIN_HANDLER

IRVAK_PLUGIN_EXPORT void PluginLoad() {
    TraceTestEvent("call PluginLoad duplicate");
    gModule.Load();
}
IRVAK_PLUGIN_EXPORT void PluginUnload() {
    TraceTestEvent("call PluginUnload duplicate");
    gModule.Unload();
}
IRVAK_PLUGIN_EXPORT int32_t CreatePluginObject() {
    return gModule.CreateObject();
}
IRVAK_PLUGIN_EXPORT int32_t DeletePluginObject(int32_t index) {
    return gModule.DeleteObject(index);
}

namespace {
CTestUnloadTrace gUnloadTrace("duplicate");
}  // namespace
