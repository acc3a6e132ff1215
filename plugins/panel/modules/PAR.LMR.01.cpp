// The plug-in "PAR.LMR.01".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PAR.LMR.01" to CDevice_PAR_LMR_01, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.LMR.01", CDevice_PAR_LMR_01, AddThisModulesPages)
