#pragma once

#include <string>
#include <string_view>

// Device kinds, in the order of their numbers; every plug-in type id begins with one.
enum DeviceKind {
    kDeviceKindSpi = 0,  // transmitter, the root of a device tree
    kDeviceKindPar = 1,  // partition of a control panel
    kDeviceKindExt = 2,  // extension module
    kDeviceKindPkp = 3,  // control panel
    kDeviceKindBus = 4,  // control-group bus
};
inline constexpr int kDeviceKindCount = 5;

// "SPI", "PAR", "EXT", "PKP" or "BUS"; empty for any other number.
std::string_view GetDeviceKindText(int kind);
// The first kind whose text the type id begins with; 0 when none matches.
int GetDeviceKindOfTypeId(std::string_view typeId);

inline constexpr int kMaxCommandCode = 168;
// The Russian name of a device command code, or its decimal text above 168 (and below 0).
std::string GetCommandName(int code);

inline constexpr int kMaxDeviceErrorCode = 26;
// The message of a device error code from 0 to 26; empty for any other code.
std::string GetDeviceErrorText(int code);
// Result bytes 10 and 11 are warnings: the command still counts as done.
bool IsDeviceWarningCode(int code);
// The progress text of a nonzero result byte: "ВНИМАНИЕ: <message>" for a warning, the message
// for codes 1 to 26, "Ошибка выполнения команды. Код = <n>" above 26; empty for 0.
std::string DescribeDeviceResult(int code);
