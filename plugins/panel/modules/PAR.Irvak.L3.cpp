// The plug-in "PAR.Irvak.L3".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PAR.Irvak.L3" to CDevice_PAR_IrvakL3, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.Irvak.L3", CDevice_PAR_IrvakL3, AddThisModulesPages)
