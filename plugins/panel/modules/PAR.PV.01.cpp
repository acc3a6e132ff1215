// The plug-in "PAR.PV.01".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.PV.01", CDevice_PAR_PV_01)
