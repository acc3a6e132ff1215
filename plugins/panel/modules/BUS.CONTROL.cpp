// The plug-in "BUS.CONTROL".
#include "panel/devices/ModuleDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "BUS.CONTROL" to CDevice_BUS_Control, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("BUS.CONTROL", CDevice_BUS_Control, AddThisModulesPages)
