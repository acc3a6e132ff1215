// The plug-in "EXT.VR.01".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE("EXT.VR.01", CDevice_EXT_Rirovid)
