// A broken test plug-in: its PluginLoad throws out of the entry point.
#include <stdexcept>

#include "BrokenPlugin.h"

namespace {
constexpr PluginIdentity kIdentity{"EXT.BROKEN.LOAD", "Исключение при загрузке", 0x72};
}  // namespace

IRVAK_BROKEN_PLUGIN_MODULE(kIdentity)
IRVAK_BROKEN_PLUGIN_INFO
IRVAK_BROKEN_PLUGIN_OBJECTS
IRVAK_BROKEN_PLUGIN_HANDLER

IRVAK_PLUGIN_EXPORT void PluginLoad() {
    throw std::runtime_error("plug-in load failed");
}
