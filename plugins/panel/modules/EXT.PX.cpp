// The plug-in "EXT.PX".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"
#include "transmitter/pages/PageSets.h"

namespace {

// Adds the page set stored for "EXT.PX" to the plug-in bound to CDevice_EXT_PX.
void AddModulePages(CDeviceViewHelper& pages) {
    AddPagesOfType(pages, "EXT.PX");
}

}  // namespace

IRVAK_PLUGIN_MODULE("EXT.PX", CDevice_EXT_PX, AddModulePages)
