// The plug-in "PKP.Irvak.L3.02".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PKP.Irvak.L3.02" to CDevice_PKP_IrvakL3, shared with PKP.Irvak.L3, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.L3.02", CDevice_PKP_IrvakL3, AddThisModulesPages)
