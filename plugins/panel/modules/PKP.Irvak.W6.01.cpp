// The plug-in "PKP.Irvak.W6.01".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.W6.01", CDevice_PKP_IrvakR6)
