#pragma once

#include <string>
#include <string_view>

#include "panel/codecs/PartitionBlocks.h"
#include "panel/codecs/PartitionModels.h"
#include "panel/devices/PanelDevice.h"

// The partitions (kind "PAR"): arming settings and the base of electronic keys and keypad
// passwords. One class serves every model; what differs comes from the model's row in the table
// of partition models, found by the type id.
class CPartitionDevice : public CPanelDevice {
public:
    // The configuration key through which the program hands the generation-2 partitions the
    // service code that a new object starts with.
    static constexpr std::string_view kDefaultServiceCodeKey = "DefaultServiceCode";

    explicit CPartitionDevice(Allocator& allocator);

    const panel::PartitionModel& GetModel() const { return model_; }

    // The interface type that byte 19 of the generation-2 record announces: 1, 2 or 3 for the
    // first extension module of model 1000, 1002 or 1001 among the modules of the same
    // transmitter (host callback code 7), 0 without one or without an answer.
    int QueryExtensionType() const;

protected:
    // Generation 2: the configuration key kDefaultServiceCodeKey replaces the service code of an
    // object that still holds the default it started with (a new object; a stored object gets
    // its own value from the store afterwards).
    void OnConfigValueSet(std::string_view key, std::string_view value) override;

private:
    void AddBlocks();

    const panel::PartitionModel& model_;
    std::string serviceCodeDefault_{panel::kBuiltInServiceCode};
};

// The device classes of the partition plug-ins.
class CDevice_PAR_IrvakR6 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
class CDevice_PAR_IrvakN3 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
class CDevice_PAR_DRV_05_02 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
class CDevice_PAR_IrvakL3 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
class CDevice_PAR_LMR_01 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
class CDevice_PAR_PV_01 final : public CPartitionDevice {
public:
    using CPartitionDevice::CPartitionDevice;
};
