// The plug-in "PAR.PV.02".
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelModulePages.h"
#include "plugin_framework/PluginModule.h"

// Binds "PAR.PV.02" to CDevice_PAR_PV_01, shared with PAR.PV.01, with AddThisModulesPages.
IRVAK_PLUGIN_MODULE("PAR.PV.02", CDevice_PAR_PV_01, AddThisModulesPages)
