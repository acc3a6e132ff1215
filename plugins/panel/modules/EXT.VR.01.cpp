// The plug-in "EXT.VR.01".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("EXT.VR.01", CDevice_EXT_Rirovid)
