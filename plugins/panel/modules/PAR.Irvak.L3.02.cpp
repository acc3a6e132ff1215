// The plug-in "PAR.Irvak.L3.02".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.L3.02", CDevice_PAR_IrvakL3)
