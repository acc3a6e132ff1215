// A broken test plug-in: reports a class other than "IrvakSystemDevice".
#include "BrokenPlugin.h"

namespace {
constexpr PluginIdentity kIdentity{"EXT.BROKEN.CLASS", "Чужой класс", 0x70};
}  // namespace

IRVAK_BROKEN_PLUGIN_MODULE(kIdentity)
IRVAK_BROKEN_PLUGIN_LOAD
IRVAK_BROKEN_PLUGIN_OBJECTS
IRVAK_BROKEN_PLUGIN_HANDLER

IRVAK_PLUGIN_EXPORT void GetPluginInfo(PluginInfo* info, int32_t* status) {
    gModule.GetPluginInfo(info, status);
    if (info != nullptr) {
        info->className = "OtherSystemDevice";
    }
}
