#pragma once

#include "Device.h"
#include "codecs/ParameterValues.h"

// The block codecs' view of a device object's parameter table: values are read and stored as
// they are, without choice mapping and without notifying the program.
class CDeviceValues final : public panel::IParameterValues {
public:
    explicit CDeviceValues(CDevice& device) : device_(device) {}

    bool GetValue(int id, std::string& value) const override;
    bool SetValue(int id, std::string_view value) override;

private:
    CDevice& device_;
};
