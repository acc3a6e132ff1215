#include "ParameterMap.h"

CParameterMap::CParameterMap(const panel::ParameterTable& table) {
    for (const panel::ParameterDef& parameter : table.parameters) {
        values_[parameter.id] = parameter.defaultValue;
    }
}

bool CParameterMap::GetValue(int id, std::string& value) const {
    auto it = values_.find(id);
    if (it == values_.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool CParameterMap::SetValue(int id, std::string_view value) {
    auto it = values_.find(id);
    if (it == values_.end()) {
        return false;
    }
    it->second = value;
    return true;
}

std::string CParameterMap::Value(int id) const {
    auto it = values_.find(id);
    return it == values_.end() ? "<none>" : it->second;
}
