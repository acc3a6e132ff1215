// The plug-in "PKP.DRV.05.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.DRV.05.02", CDevice_PKP_DRV_05_02)
