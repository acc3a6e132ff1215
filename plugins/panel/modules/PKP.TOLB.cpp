// The plug-in "PKP.TOLB".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.TOLB", CDevice_PKP_TOLB)
