#include "ParameterMap.h"

CParameterMap::CParameterMap(const panel::ParameterTable& table) {
    for (const panel::ParameterDef& parameter : table.parameters) {
        values_[parameter.id] = parameter.defaultValue;
    }
}

std::string CParameterMap::GetValue(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? std::string() : it->second;
}

void CParameterMap::SetValue(int id, std::string_view value) {
    auto it = values_.find(id);
    if (it != values_.end()) {
        it->second = value;
    }
}

std::string CParameterMap::Value(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? "<none>" : it->second;
}
