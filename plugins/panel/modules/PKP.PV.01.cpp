// The plug-in "PKP.PV.01".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.PV.01", CDevice_PKP_PV_01)
