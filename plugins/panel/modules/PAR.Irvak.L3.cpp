// The plug-in "PAR.Irvak.L3".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.L3", CDevice_PAR_IrvakL3)
