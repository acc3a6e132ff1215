// The plug-in "PAR.Irvak.N3".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.N3", CDevice_PAR_IrvakN3)
