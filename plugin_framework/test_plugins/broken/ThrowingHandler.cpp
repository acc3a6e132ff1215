// A broken test plug-in: its PluginObjectHandler throws out of the entry point. Everything else
// works, so it loads and creates objects; each request must count as failed.
#include <stdexcept>

#include "BrokenPlugin.h"

namespace {
constexpr PluginIdentity kIdentity{"EXT.BROKEN.THROW", "Исключение в запросе", 0x71};
}  // namespace

IRVAK_BROKEN_PLUGIN_MODULE(kIdentity)
IRVAK_BROKEN_PLUGIN_INFO
IRVAK_BROKEN_PLUGIN_LOAD
IRVAK_BROKEN_PLUGIN_OBJECTS

IRVAK_PLUGIN_EXPORT int32_t PluginObjectHandler(int32_t, int32_t, PluginRequest*, int32_t*) {
    throw std::runtime_error("request handler failed");
}
