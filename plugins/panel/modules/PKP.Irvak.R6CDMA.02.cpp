// The plug-in "PKP.Irvak.R6CDMA.02".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PKP.Irvak.R6CDMA.02" to CDevice_PKP_IrvakR6, the class shared by the R6 panels, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.R6CDMA.02", CDevice_PKP_IrvakR6, AddThisModulesPages)
