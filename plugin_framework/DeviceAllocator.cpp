/*
 * Keeps one plug-in's device objects in a vector of shared slots whose index is the object's
 * number, with CFreeSlots tracking the emptied slots for reuse. Create builds and names an object
 * and then places it. GetDevice and Delete look slots up, and GetObjectCount counts them, each
 * under the same lock. The shared type parameter table is held once, from the first offer.
 */
#include "plugin_framework/DeviceAllocator.h"

#include <limits>
#include <new>

CDevice::Allocator::Allocator(std::string typeId) : name_(std::move(typeId)) {}

CDevice::Allocator::~Allocator() = default;

int32_t CDevice::Allocator::Create() {
    std::shared_ptr<CDevice> device;
    try {
        // Construct runs before the lock is taken, so a device constructor can call this
        // allocator's locked methods, such as GetTypeParameters, without deadlocking on lock_.
        device = Construct();
        if (device == nullptr) {
            return kPluginCreateFailed;
        }
        device->SetName(name_);
        std::lock_guard lock(lock_);
        if (std::optional<size_t> slot = freeSlots_.TakeLowest()) {
            slots_[*slot] = std::move(device);
            return static_cast<int32_t>(*slot);
        }
        // Returned indices must fit int32_t, so appending stops once the vector holds INT32_MAX
        // slots; the largest index ever handed out is INT32_MAX - 1.
        if (slots_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            return kPluginCreateFailed;
        }
        slots_.push_back(std::move(device));
        return static_cast<int32_t>(slots_.size() - 1);
    } catch (const std::bad_alloc&) {
        // The object, if any, is destroyed with `device`.
        return kPluginCreateNoMemory;
    } catch (...) {
        return kPluginCreateFailed;
    }
}

std::shared_ptr<CDevice> CDevice::Allocator::GetDevice(int32_t index) const {
    std::lock_guard lock(lock_);
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
        return nullptr;
    }
    return slots_[static_cast<size_t>(index)];
}

bool CDevice::Allocator::Delete(int32_t index) {
    std::shared_ptr<CDevice> device;
    {
        std::lock_guard lock(lock_);
        if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
            return false;
        }
        // Moving the pointer out leaves the last release outside the lock; only a slot that held
        // an object is marked free, so deleting an index twice adds it to the free slots once.
        device = std::move(slots_[static_cast<size_t>(index)]);
        slots_[static_cast<size_t>(index)] = nullptr;
        if (device != nullptr) {
            freeSlots_.Add(static_cast<size_t>(index));
        }
    }
    // Destroyed here, outside the lock, unless a running request still holds it.
    return device != nullptr;
}

std::shared_ptr<const CDeviceParameterTable> CDevice::Allocator::GetTypeParameters() const {
    std::lock_guard lock(lock_);
    return typeParameters_;
}

void CDevice::Allocator::OfferTypeParameters(std::shared_ptr<const CDeviceParameterTable> table) {
    std::lock_guard lock(lock_);
    // The first table offered wins; later offers are dropped, so every object of the type shares
    // that one table.
    if (typeParameters_ == nullptr) {
        typeParameters_ = std::move(table);
    }
}

size_t CDevice::Allocator::GetObjectCount() const {
    std::lock_guard lock(lock_);
    size_t count = 0;
    for (const auto& slot : slots_) {
        count += slot != nullptr ? 1 : 0;
    }
    return count;
}
