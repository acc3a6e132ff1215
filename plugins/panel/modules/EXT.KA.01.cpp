// The plug-in "EXT.KA.01".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE("EXT.KA.01", CDevice_EXT_Altonica)
