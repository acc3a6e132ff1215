#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "plugin_framework/DeviceAllocator.h"
#include "transmitter/devices/TransmitterDevice.h"

// Every transmitter type id with the device class its module is built on and the file of its
// expected parameter table.
struct TransmitterType {
    std::string_view typeId;
    std::unique_ptr<CDevice::Allocator> (*makeAllocator)(std::string typeId);
    std::string_view table;  // tests/expected/<table>.table
};

std::span<const TransmitterType> GetTransmitterTypes();
const TransmitterType& FindTransmitterType(std::string_view typeId);

// A new device object of a type, made by the allocator of its plug-in's device class.
class CTransmitterUnderTest {
public:
    explicit CTransmitterUnderTest(std::string_view typeId);

    CTransmitterDevice& operator*() const { return *device_; }
    CTransmitterDevice* operator->() const { return device_.get(); }
    // One more object of the same type, from the same allocator.
    std::shared_ptr<CTransmitterDevice> CreateAnother() const;

private:
    std::unique_ptr<CDevice::Allocator> allocator_;
    std::shared_ptr<CTransmitterDevice> device_;
};
