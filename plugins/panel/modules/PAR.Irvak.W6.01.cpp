// The plug-in "PAR.Irvak.W6.01".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.W6.01", CDevice_PAR_IrvakR6)
