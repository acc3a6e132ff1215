// The plug-in "EXT.RIROVID".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.RIROVID", CDevice_EXT_Rirovid)
