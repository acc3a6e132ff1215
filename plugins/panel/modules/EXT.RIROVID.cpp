// The plug-in "EXT.RIROVID".
#include "panel/devices/ModuleDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "EXT.RIROVID" to CDevice_EXT_Rirovid, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("EXT.RIROVID", CDevice_EXT_Rirovid, AddThisModulesPages)
