// The plug-in "PAR.Irvak.R6".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PAR.Irvak.R6" to CDevice_PAR_IrvakR6, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.Irvak.R6", CDevice_PAR_IrvakR6, AddThisModulesPages)
