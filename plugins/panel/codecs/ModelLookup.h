#pragma once

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace panel {

// The row of a model table whose `typeId` is the one asked for, or null.
template <class Model>
const Model* FindModel(std::span<const Model> models, std::string_view typeId) {
    auto it = std::ranges::find(models, typeId, &Model::typeId);
    return it == models.end() ? nullptr : &*it;
}

// The same for a device object, which cannot exist without its row: std::invalid_argument.
template <class Model>
const Model& RequireModel(std::span<const Model> models, std::string_view typeId) {
    const Model* model = FindModel(models, typeId);
    if (model == nullptr) {
        throw std::invalid_argument("no model of the type " + std::string(typeId));
    }
    return *model;
}

}  // namespace panel
