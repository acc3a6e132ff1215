// The plug-in "PKP.Irvak.R6.03".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.R6.03", CDevice_PKP_IrvakR6)
