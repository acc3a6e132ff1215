// The plug-in "PAR.DRV.05.02".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.DRV.05.02", CDevice_PAR_DRV_05_02)
