// The entry points of one plug-in module of the CDevice_SPI_IrvakL3 family; the build names the
// type id.
#include "transmitter/modules/TransmitterEntry.h"

IRVAK_PLUGIN_MODULE(IRVAK_PLUGIN_TYPE_ID, CDevice_SPI_IrvakL3, AddModulePages)
