// The plug-in "PAR.DRV.05.02".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PAR.DRV.05.02" to CDevice_PAR_DRV_05_02, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.DRV.05.02", CDevice_PAR_DRV_05_02, AddThisModulesPages)
