#pragma once

// What every transmitter module's entry file shares: the module's page factory, for the type id
// the build names (IRVAK_PLUGIN_TYPE_ID).
#include "plugin_framework/PluginModule.h"
#include "transmitter/devices/TransmitterClasses.h"
#include "transmitter/modules/TransmitterPluginLoad.h"

namespace {

void AddModulePages(CDeviceViewHelper& pages) {
    LoadTransmitterPlugin(pages, IRVAK_PLUGIN_TYPE_ID);
}

}  // namespace
