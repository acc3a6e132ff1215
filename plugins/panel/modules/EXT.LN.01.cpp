// The plug-in "EXT.LN.01".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE("EXT.LN.01", CDevice_EXT_Ethernet)
