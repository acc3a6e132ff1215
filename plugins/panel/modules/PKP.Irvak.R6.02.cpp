// The plug-in "PKP.Irvak.R6.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R6.02", CDevice_PKP_IrvakR6)
