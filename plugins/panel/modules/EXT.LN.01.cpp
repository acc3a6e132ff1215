// The plug-in "EXT.LN.01".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"
#include "transmitter/pages/PageSets.h"

namespace {

// Adds the "EXT.LN.01" page set to a plug-in that shares CDevice_EXT_Ethernet with EXT.ETHERNET.
void AddModulePages(CDeviceViewHelper& pages) {
    AddPagesOfType(pages, "EXT.LN.01");
}

}  // namespace

IRVAK_PLUGIN_MODULE("EXT.LN.01", CDevice_EXT_Ethernet, AddModulePages)
