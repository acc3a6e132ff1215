// The plug-in "BUS.CONTROL".
#include "PluginModule.h"
#include "devices/ModuleDevices.h"

IRVAK_PLUGIN_MODULE("BUS.CONTROL", CDevice_BUS_Control)
