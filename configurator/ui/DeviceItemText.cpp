/*
 * Turns a device object's kind and keys into the text of its tree item and into the title of the
 * page area. The object overload reads from the object only the keys its kind's text uses and
 * hands them to the plain overload.
 */
#include "ui/DeviceItemText.h"

#include <array>

#include "base/CodeTables.h"
#include "devices/DeviceObject.h"

namespace {

// For example, 12 gives "[12]".
std::string Bracketed(int32_t number) {
    return "[" + std::to_string(number) + "]";
}

}  // namespace

std::string MakeDeviceItemText(int kind, const std::string& name, int32_t deviceId, int32_t address,
                               const std::string& displayName) {
    switch (kind) {
        case kDeviceKindSpi:
            // For example, with no name, DeviceID 12 and display name "X" the text is "[12] - X";
            // with the name "A" it is "A [12]".
            return name.empty() ? Bracketed(deviceId) + " - " + displayName
                                : name + " " + Bracketed(deviceId);
        case kDeviceKindPar:
            return name.empty() ? "Раздел" + Bracketed(address) + " - " + displayName
                                : name + " " + Bracketed(address);
        case kDeviceKindExt:
            return displayName + " " + Bracketed(address);
        case kDeviceKindPkp:
            return Bracketed(address) + " - " + displayName;
        case kDeviceKindBus:
            return "Группа управления";
        default:
            return {};
    }
}

std::string MakeDeviceItemText(const CDeviceObject& object) {
    const int kind = object.GetKind();
    // Only the keys the kind's text shows are asked for: each costs a plug-in request.
    const int32_t deviceId = kind == kDeviceKindSpi ? object.GetDeviceID() : 0;
    const int32_t address =
        kind == kDeviceKindPar || kind == kDeviceKindExt || kind == kDeviceKindPkp
            ? object.GetAddress()
            : 0;
    const std::string name =
        kind == kDeviceKindSpi || kind == kDeviceKindPar ? object.GetName() : std::string();
    return MakeDeviceItemText(kind, name, deviceId, address, object.GetDisplayName());
}

std::string GetPaneTitle(int kind) {
    static constexpr std::array<const char*, kDeviceKindCount> kTitles = {
        "Конфигурация СПИ", "Конфигурация раздела", "Конфигурация устройства расширения",
        "Конфигурация ПКП", ""};
    // A negative or too large kind gives empty text rather than a read outside the table.
    return kind >= 0 && kind < kDeviceKindCount ? kTitles[static_cast<size_t>(kind)] : "";
}
