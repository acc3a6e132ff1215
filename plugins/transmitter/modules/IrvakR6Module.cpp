// The entry points of one plug-in module of the CDevice_SPI_IrvakR6 family; the build names the
// type id.
#include "plugin_framework/PluginModule.h"
#include "transmitter/devices/TransmitterClasses.h"

IRVAK_PLUGIN_MODULE(IRVAK_PLUGIN_TYPE_ID, CDevice_SPI_IrvakR6)
