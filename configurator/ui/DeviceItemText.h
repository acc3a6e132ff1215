#pragma once

#include <cstdint>
#include <string>

class CDeviceObject;

// What the device tree and the page area show of a device object.

// The tree text of an object of a kind:
//  SPI: "[DeviceID] - display name" without a name, else "Name [DeviceID]";
//  PAR: "Раздел[Address] - display name" without a name, else "Name [Address]";
//  EXT: "display name [Address]"; PKP: "[Address] - display name"; BUS: "Группа управления".
// Empty for a kind outside the five.
std::string MakeDeviceItemText(int kind, const std::string& name, int32_t deviceId, int32_t address,
                               const std::string& displayName);
// The same for an object, read from its record and its plug-in object.
std::string MakeDeviceItemText(const CDeviceObject& object);

// The title of the page area for an object of a kind ("Конфигурация СПИ" and so on); empty for
// the bus and any other kind.
std::string GetPaneTitle(int kind);
