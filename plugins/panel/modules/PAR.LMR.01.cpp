// The plug-in "PAR.LMR.01".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.LMR.01", CDevice_PAR_LMR_01)
