// The plug-in "PKP.Irvak.R6".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PKP.Irvak.R6" to CDevice_PKP_IrvakR6, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.R6", CDevice_PKP_IrvakR6, AddThisModulesPages)
