// The test plug-in "EXT.TEST.1000" (README.md).
#include "TestDevices.h"
#include "TestIdentities.h"
#include "TestPages.h"
#include "TestTrace.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE_AS(kTestFlaggedModuleIdentity, CTestFlaggedModule, AddTestFlaggedModulePages)

namespace {
// Unloading the library writes "unload <type id>" before any object left behind is destroyed.
CTestUnloadTrace gUnloadTrace(kTestFlaggedModuleIdentity.typeId);
}  // namespace
