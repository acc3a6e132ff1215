// A broken test plug-in: exports five of the six entry points (no PluginObjectHandler). The host
// must free it without calling any of them; each call would leave a trace line.
#include "IrvakPluginApi.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestTrace.h"

IRVAK_PLUGIN_EXPORT void GetPluginInfo(PluginInfo*, int32_t*) {
    TraceTestEvent("call GetPluginInfo EXT.BROKEN.FIVE");
}
IRVAK_PLUGIN_EXPORT void PluginLoad() {
    TraceTestEvent("call PluginLoad EXT.BROKEN.FIVE");
}
IRVAK_PLUGIN_EXPORT void PluginUnload() {
    TraceTestEvent("call PluginUnload EXT.BROKEN.FIVE");
}
IRVAK_PLUGIN_EXPORT int32_t CreatePluginObject() {
    TraceTestEvent("call CreatePluginObject EXT.BROKEN.FIVE");
    return -1;
}
IRVAK_PLUGIN_EXPORT int32_t DeletePluginObject(int32_t) {
    TraceTestEvent("call DeletePluginObject EXT.BROKEN.FIVE");
    return 0;
}
