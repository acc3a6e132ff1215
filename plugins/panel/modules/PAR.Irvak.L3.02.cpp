// The plug-in "PAR.Irvak.L3.02".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PAR.Irvak.L3.02" to CDevice_PAR_IrvakL3, the class PAR.Irvak.L3 also uses, with
// AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.Irvak.L3.02", CDevice_PAR_IrvakL3, AddThisModulesPages)
