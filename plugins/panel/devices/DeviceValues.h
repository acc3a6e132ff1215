#pragma once

#include "Device.h"
#include "codecs/ParameterValues.h"

// The block codecs' view of a device object's parameter table: values are read and stored as
// they are, without choice mapping and without notifying the program; a parsed channel bit is
// reported with the write code of its block.
class CDeviceValues final : public panel::CParameterAccess {
public:
    explicit CDeviceValues(CDevice& device) : device_(device) {}

    std::string GetValue(int id) const override { return device_.GetParameterText(id); }
    void SetValue(int id, std::string_view value) override;
    void NotifyChanged(int id, int writeCode) override;

private:
    CDevice& device_;
};
