/*
 * Stores parameters in insertion order and keeps a separate id index sorted for binary search. Add
 * locates the id once, both rejecting a duplicate and inserting at that point.
 */
#include "plugin_framework/DeviceParameterTable.h"

#include <algorithm>

namespace {

bool IdBefore(const std::pair<int32_t, uint32_t>& entry, int32_t id) {
    return entry.first < id;
}

}  // namespace

int CDeviceParameterTable::Find(int32_t id) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), id, IdBefore);
    return it != index_.end() && it->first == id ? static_cast<int>(it->second) : -1;
}

const CParameterInfo* CDeviceParameterTable::Add(CParameterInfo parameter) {
    auto it = std::lower_bound(index_.begin(), index_.end(), parameter.id, IdBefore);
    if (it != index_.end() && it->first == parameter.id) {
        return nullptr;
    }
    // The position is the deque size before the push, so a third parameter gets position 2.
    index_.insert(it, {parameter.id, static_cast<uint32_t>(parameters_.size())});
    parameters_.push_back(std::move(parameter));
    return &parameters_.back();
}
