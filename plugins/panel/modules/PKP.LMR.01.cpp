// The plug-in "PKP.LMR.01".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PKP.LMR.01" to CDevice_PKP_LMR_01, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.LMR.01", CDevice_PKP_LMR_01, AddThisModulesPages)
