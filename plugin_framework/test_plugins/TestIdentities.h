#pragma once

#include "plugin_framework/PluginIdentities.h"

// The test plug-in types (see README.md). Model numbers stay clear of the delivered types'.
inline constexpr PluginIdentity kTestTransmitterIdentity{"SPI.TEST.01", "Тестовый СПИ", 0x10060};
inline constexpr PluginIdentity kTestPartitionIdentity{"PAR.TEST.01", "Тестовый раздел", 0x20061};
inline constexpr PluginIdentity kTestPanelIdentity{"PKP.TEST.01", "Тестовый ПКП", 0x61};
inline constexpr PluginIdentity kTestModuleIdentity{"EXT.TEST.01", "Тестовый модуль", 0x62};
inline constexpr PluginIdentity kTestFlaggedModuleIdentity{"EXT.TEST.1000", "Тестовый модуль 1000",
                                                           0x403E8};
inline constexpr PluginIdentity kTestBusIdentity{"BUS.TEST.01", "Тестовая шина", 0x63};
