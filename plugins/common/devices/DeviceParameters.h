#pragma once

#include "common/codecs/ParameterAccess.h"
#include "plugin_framework/Device.h"

// The block codecs' view of a device object's parameter table.
class CDeviceParameters final : public BlockCodecs::CParameterAccess {
public:
    explicit CDeviceParameters(CDevice& device) : device_(device) {}

    std::string GetValue(int id) const override { return device_.GetParameterText(id); }
    // Parsed values are stored as they are, without choice mapping or notification.
    void SetValue(int id, std::string_view value) override;
    // Host callback code 1 with the object ID and the write code.
    void NotifyChanged(int id, int writeCode) override;

private:
    CDevice& device_;
};
