// A broken test plug-in: its GetPluginInfo writes nothing (no class, no type id).
#include "BrokenPlugin.h"

namespace {
constexpr PluginIdentity kIdentity{"EXT.BROKEN.INFO", "Без описания", 0x73};
}  // namespace

IRVAK_BROKEN_PLUGIN_MODULE(kIdentity)
IRVAK_BROKEN_PLUGIN_LOAD
IRVAK_BROKEN_PLUGIN_OBJECTS
IRVAK_BROKEN_PLUGIN_HANDLER

IRVAK_PLUGIN_EXPORT void GetPluginInfo(PluginInfo*, int32_t*) {}
