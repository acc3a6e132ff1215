// The plug-in "PKP.Irvak.R6CDMA.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R6CDMA.02", CDevice_PKP_IrvakR6)
