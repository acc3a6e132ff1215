// The plug-in "EXT.PX".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE("EXT.PX", CDevice_EXT_PX)
