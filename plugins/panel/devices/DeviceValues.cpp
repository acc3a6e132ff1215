/*
 * Writes a value into the owning device's parameter, dropped when the id is absent, and forwards
 * change notices.
 */
#include "devices/DeviceValues.h"

void CDeviceValues::SetValue(int id, std::string_view value) {
    if (CParameter* parameter = device_.FindParameter(id)) {
        parameter->value = value;
    }
}

void CDeviceValues::NotifyChanged(int id, int writeCode) {
    device_.NotifyParameterChanged(id, writeCode);
}
