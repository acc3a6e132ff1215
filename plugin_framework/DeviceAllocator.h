#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/FreeSlots.h"
#include "plugin_framework/Device.h"

// Creates, numbers, finds and destroys the device objects of one plug-in. An object's index is
// its slot; the lowest free slot is reused first.
//
// Objects are shared: a request in progress holds the object it works on, so deleting an index
// frees the slot at once while the object itself lives until the last request on it has ended.
// Every operation takes the allocator's lock and may be called from any thread.
class CDevice::Allocator {
public:
    // `typeId` names the plug-in type; device objects report it as their type id.
    explicit Allocator(std::string typeId);
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    virtual ~Allocator();

    // A new object of the plug-in's device class, named by the type id: its index, or
    // kPluginCreateNoMemory when memory runs out for it and kPluginCreateFailed when it cannot be
    // constructed otherwise.
    int32_t Create();
    // The object of an index, or null for a negative index, one past the end or a freed slot.
    std::shared_ptr<CDevice> GetDevice(int32_t index) const;
    // Frees the slot of an index; false when it held no object.
    bool Delete(int32_t index);
    const std::string& GetName() const { return name_; }
    // The number of slots that hold an object.
    size_t GetObjectCount() const;
    // The parameter table that the objects of the type share (CDevice::ShareTypeParameters);
    // null until the first object has built it.
    std::shared_ptr<const CDeviceParameterTable> GetTypeParameters() const;
    // The table the first object built; one offered before stays.
    void OfferTypeParameters(std::shared_ptr<const CDeviceParameterTable> table);

protected:
    // Constructs one object of the device class (TDeviceAllocator).
    virtual std::shared_ptr<CDevice> Construct() = 0;

private:
    mutable std::mutex lock_;
    const std::string name_;
    std::vector<std::shared_ptr<CDevice>> slots_;
    CFreeSlots freeSlots_;  // the null slots of slots_
    std::shared_ptr<const CDeviceParameterTable> typeParameters_;
};

// The allocator of a plug-in whose device class is TDevice, constructed as TDevice(allocator).
template <class TDevice>
class TDeviceAllocator final : public CDevice::Allocator {
public:
    using Allocator::Allocator;

protected:
    std::shared_ptr<CDevice> Construct() override { return std::make_shared<TDevice>(*this); }
};
