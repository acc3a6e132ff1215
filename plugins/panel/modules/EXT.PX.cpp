// The plug-in "EXT.PX".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.PX", CDevice_EXT_PX)
