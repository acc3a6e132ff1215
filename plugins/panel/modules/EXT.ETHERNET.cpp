// The plug-in "EXT.ETHERNET".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"
#include "transmitter/pages/PageSets.h"

namespace {

// Adds the page set stored for "EXT.ETHERNET", which serves as the page builder of the plug-in
// bound to CDevice_EXT_Ethernet.
void AddModulePages(CDeviceViewHelper& pages) {
    AddPagesOfType(pages, "EXT.ETHERNET");
}

}  // namespace

IRVAK_PLUGIN_MODULE("EXT.ETHERNET", CDevice_EXT_Ethernet, AddModulePages)
