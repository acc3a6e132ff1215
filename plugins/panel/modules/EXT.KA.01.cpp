// The plug-in "EXT.KA.01".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.KA.01", CDevice_EXT_Altonica)
