#include "devices/DeviceValues.h"

bool CDeviceValues::GetValue(int id, std::string& value) const {
    return device_.GetParameterValue(id, value);
}

bool CDeviceValues::SetValue(int id, std::string_view value) {
    CParameter* parameter = device_.FindParameter(id);
    if (parameter == nullptr) {
        return false;
    }
    parameter->value = value;
    return true;
}
