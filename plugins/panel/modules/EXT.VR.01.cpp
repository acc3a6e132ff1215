// The plug-in "EXT.VR.01".
#include "panel/devices/ModuleDevices.h"
#include "plugin_framework/PluginModule.h"
#include "transmitter/pages/PageSets.h"

namespace {

// Adds the "EXT.VR.01" page set to a plug-in that shares CDevice_EXT_Rirovid with EXT.RIROVID.
void AddModulePages(CDeviceViewHelper& pages) {
    AddPagesOfType(pages, "EXT.VR.01");
}

}  // namespace

IRVAK_PLUGIN_MODULE("EXT.VR.01", CDevice_EXT_Rirovid, AddModulePages)
