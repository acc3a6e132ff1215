// The plug-in "PKP.LMR.01".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.LMR.01", CDevice_PKP_LMR_01)
