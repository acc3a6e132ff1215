// The plug-in "PAR.Irvak.N3".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds the type id "PAR.Irvak.N3" to CDevice_PAR_IrvakN3, with pages from AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.Irvak.N3", CDevice_PAR_IrvakN3, AddThisModulesPages)
