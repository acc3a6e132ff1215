// The plug-in "EXT.LN.01".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.LN.01", CDevice_EXT_Ethernet)
