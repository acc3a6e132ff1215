// The plug-in "PKP.DRV.05.02".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PKP.DRV.05.02" to CDevice_PKP_DRV_05_02, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.DRV.05.02", CDevice_PKP_DRV_05_02, AddThisModulesPages)
