// The benchmark's plug-in: the test transmitter class under the delivered type id given by the
// build (IRVAK_PLUGIN_TYPE_ID), one module per type id.
#include "PluginModule.h"
#include "TestDevices.h"

IRVAK_PLUGIN_MODULE(IRVAK_PLUGIN_TYPE_ID, CTestTransmitter)
