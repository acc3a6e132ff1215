// The plug-in "EXT.ETHERNET".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.ETHERNET", CDevice_EXT_Ethernet)
