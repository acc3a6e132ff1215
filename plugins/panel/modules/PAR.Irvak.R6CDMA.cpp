// The plug-in "PAR.Irvak.R6CDMA".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.R6CDMA", CDevice_PAR_IrvakR6)
