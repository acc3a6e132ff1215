// The plug-in "PAR.Irvak.W6.01".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PAR.Irvak.W6.01" to CDevice_PAR_IrvakR6, the class shared with the R6 partitions, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.Irvak.W6.01", CDevice_PAR_IrvakR6, AddThisModulesPages)
