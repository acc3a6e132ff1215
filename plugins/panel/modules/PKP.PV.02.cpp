// The plug-in "PKP.PV.02".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PKP.PV.02" to CDevice_PKP_PV_01, shared with PKP.PV.01, with AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.PV.02", CDevice_PKP_PV_01, AddThisModulesPages)
