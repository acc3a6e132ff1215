// The plug-in "PKP.Irvak.L3.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.L3.02", CDevice_PKP_IrvakL3)
