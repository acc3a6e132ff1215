// The plug-in "PAR.Irvak.R6.02".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.R6.02", CDevice_PAR_IrvakR6)
