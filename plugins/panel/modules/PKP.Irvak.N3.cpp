// The plug-in "PKP.Irvak.N3".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PKP.Irvak.N3" to CDevice_PKP_IrvakN3, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.Irvak.N3", CDevice_PKP_IrvakN3, AddThisModulesPages)
