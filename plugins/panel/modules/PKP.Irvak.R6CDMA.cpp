// The plug-in "PKP.Irvak.R6CDMA".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PKP.Irvak.R6CDMA" to CDevice_PKP_IrvakR6, shared with PKP.Irvak.R6, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.R6CDMA", CDevice_PKP_IrvakR6, AddThisModulesPages)
