// The plug-in "PKP.Irvak.N3".
#include "PluginModule.h"
#include "devices/ControlPanelDevices.h"

IRVAK_PLUGIN_MODULE("PKP.Irvak.N3", CDevice_PKP_IrvakN3)
