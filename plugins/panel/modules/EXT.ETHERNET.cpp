// The plug-in "EXT.ETHERNET".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE("EXT.ETHERNET", CDevice_EXT_Ethernet)
