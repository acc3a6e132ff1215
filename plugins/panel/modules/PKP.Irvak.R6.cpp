// The plug-in "PKP.Irvak.R6".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R6", CDevice_PKP_IrvakR6)
