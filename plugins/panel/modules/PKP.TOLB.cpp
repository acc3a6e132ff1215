// The plug-in "PKP.TOLB".
#include "panel/devices/ControlPanelDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PKP.TOLB" to CDevice_PKP_TOLB, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PKP.TOLB", CDevice_PKP_TOLB, AddThisModulesPages)
