// The plug-in "PAR.Irvak.R3.03".
#include "PluginModule.h"
#include "devices/PartitionDevices.h"

IRVAK_PLUGIN_MODULE("PAR.Irvak.R3.03", CDevice_PAR_IrvakR6)
