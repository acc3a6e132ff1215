// The plug-in "PKP.PV.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.PV.02", CDevice_PKP_PV_01)
