// The plug-in "PAR.PV.02".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.PV.02", CDevice_PAR_PV_01)
