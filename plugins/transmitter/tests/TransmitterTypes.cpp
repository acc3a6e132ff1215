/*
 * Maps each transmitter type id to a factory for the allocator of its device class and to the name
 * of its expected table file. FindTransmitterType looks an id up; CTransmitterUnderTest uses the
 * result to build one allocator and then takes its first device from it. CreateAnother draws
 * further objects of the same type from that same allocator.
 */
#include "TransmitterTypes.h"

#include <stdexcept>

#include "transmitter/devices/TransmitterClasses.h"

namespace {

// Each instantiation is a plain function, so it fits the makeAllocator function pointer in
// TransmitterType.
template <class TDevice>
std::unique_ptr<CDevice::Allocator> MakeAllocator(std::string typeId) {
    return std::make_unique<TDeviceAllocator<TDevice>>(std::move(typeId));
}

// Several ids share one device class and one table file; the id passed to the allocator is what
// tells them apart.
const TransmitterType kTypes[] = {
    {"SPI.Irvak.L3.02", MakeAllocator<CDevice_SPI_IrvakL3>, "l302"},
    {"SPI.Irvak.W6.01", MakeAllocator<CDevice_SPI_IrvakR6>, "generation2"},
    {"SPI.Irvak.R3.03", MakeAllocator<CDevice_SPI_IrvakR6>, "generation2"},
    {"SPI.Irvak.R6.03", MakeAllocator<CDevice_SPI_IrvakR6>, "generation2"},
    {"SPI.PV.02", MakeAllocator<CDevice_SPI_BUR1>, "pv02"},
    {"SPI.PV.01", MakeAllocator<CDevice_SPI_BUR1>, "pv01"},
    {"SPI.Irvak.R6CDMA.02", MakeAllocator<CDevice_SPI_IrvakR6>, "commandset13"},
    {"SPI.Irvak.L3", MakeAllocator<CDevice_SPI_IrvakL3>, "commandset13"},
    {"SPI.Irvak.R6", MakeAllocator<CDevice_SPI_IrvakR6>, "commandset13"},
    {"SPI.Irvak.R3.02", MakeAllocator<CDevice_SPI_IrvakR6>, "commandset13"},
    {"SPI.Irvak.R6.02", MakeAllocator<CDevice_SPI_IrvakR6>, "commandset13"},
    {"SPI.Irvak.R6CDMA", MakeAllocator<CDevice_SPI_IrvakR6>, "commandset13"},
    {"SPI.LMR.01", MakeAllocator<CDevice_SPI_LMR_01>, "commandset13"},
    {"SPI.Irvak.N3", MakeAllocator<CDevice_SPI_IrvakN3>, "commandset13"},
};

}  // namespace

std::span<const TransmitterType> GetTransmitterTypes() {
    return kTypes;
}

// Searches linearly and throws invalid_argument for an unknown id.
const TransmitterType& FindTransmitterType(std::string_view typeId) {
    for (const TransmitterType& type : kTypes) {
        if (type.typeId == typeId) {
            return type;
        }
    }
    throw std::invalid_argument("not a transmitter type: " + std::string(typeId));
}

// allocator_ is declared before device_, so it is initialised first; CreateAnother in device_'s
// initialiser depends on that order.
CTransmitterUnderTest::CTransmitterUnderTest(std::string_view typeId)
    : allocator_(FindTransmitterType(typeId).makeAllocator(std::string(typeId))),
      device_(CreateAnother()) {}

// A negative index from Create throws. dynamic_pointer_cast yields null when the device is not a
// CTransmitterDevice, which the tests check with ASSERT_NE.
std::shared_ptr<CTransmitterDevice> CTransmitterUnderTest::CreateAnother() const {
    int32_t index = allocator_->Create();
    if (index < 0) {
        throw std::runtime_error("cannot create " + allocator_->GetName());
    }
    return std::dynamic_pointer_cast<CTransmitterDevice>(allocator_->GetDevice(index));
}
