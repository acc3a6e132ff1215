// The plug-in "PKP.Irvak.L3".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.L3", CDevice_PKP_IrvakL3)
