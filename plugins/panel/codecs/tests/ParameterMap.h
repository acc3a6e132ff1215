#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panel/codecs/ParameterTable.h"
#include "panel/codecs/ParameterValues.h"

// Parameter values kept in a map, for the codec tests: only the ids it was given exist, and
// every notification is recorded.
class CParameterMap : public panel::CParameterAccess {
public:
    CParameterMap() = default;
    // The parameters of a table with their defaults.
    explicit CParameterMap(const panel::ParameterTable& table);
    CParameterMap(std::initializer_list<std::pair<const int, std::string>> values)
        : values_(values) {}

    std::string GetValue(int id) const override;
    void SetValue(int id, std::string_view value) override;
    void NotifyChanged(int id, int writeCode) override {
        notifications_.emplace_back(id, writeCode);
    }

    // Defines or overwrites a parameter.
    void Set(int id, std::string value) { values_[id] = std::move(value); }
    // The value of a parameter, "<none>" for an id that does not exist.
    std::string Value(int id) const;
    const std::map<int, std::string>& Values() const { return values_; }
    const std::vector<std::pair<int, int>>& Notifications() const { return notifications_; }

private:
    std::map<int, std::string> values_;
    std::vector<std::pair<int, int>> notifications_;  // parameter id, write code
};
