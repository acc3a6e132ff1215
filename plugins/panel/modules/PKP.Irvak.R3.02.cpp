// The plug-in "PKP.Irvak.R3.02".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R3.02", CDevice_PKP_IrvakR6)
