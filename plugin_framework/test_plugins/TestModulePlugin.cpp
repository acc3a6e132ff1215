// The test plug-in "EXT.TEST.01" (README.md).
#include "TestDevices.h"
#include "TestIdentities.h"
#include "TestPages.h"
#include "TestTrace.h"
#include "plugin_framework/PluginModule.h"

IRVAK_PLUGIN_MODULE_AS(kTestModuleIdentity, CTestModule, AddTestModulePages)

namespace {
// Unloading the library writes "unload <type id>" before any object left behind is destroyed.
CTestUnloadTrace gUnloadTrace(kTestModuleIdentity.typeId);
}  // namespace
