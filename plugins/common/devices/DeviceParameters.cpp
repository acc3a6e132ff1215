/*
 * Codec parameter access over a CDevice: writes set the found parameter's value, and unknown ids
 * are ignored.
 */
#include "common/devices/DeviceParameters.h"

void CDeviceParameters::SetValue(int id, std::string_view value) {
    if (CParameter* parameter = device_.FindParameter(id)) {
        parameter->value = value;
    }
}

void CDeviceParameters::NotifyChanged(int id, int writeCode) {
    device_.NotifyParameterChanged(id, writeCode);
}
