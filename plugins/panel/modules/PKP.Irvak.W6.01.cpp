// The plug-in "PKP.Irvak.W6.01".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PKP.Irvak.W6.01" to CDevice_PKP_IrvakR6, shared with PKP.Irvak.R6, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.W6.01", CDevice_PKP_IrvakR6, AddThisModulesPages)
