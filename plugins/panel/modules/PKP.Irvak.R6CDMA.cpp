// The plug-in "PKP.Irvak.R6CDMA".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R6CDMA", CDevice_PKP_IrvakR6)
