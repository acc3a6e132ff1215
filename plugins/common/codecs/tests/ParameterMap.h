#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/codecs/ParameterAccess.h"

// A parameter table over a map, for codec tests: it records every notification and every write
// to a parameter that the table does not have.
class CParameterMap : public BlockCodecs::CParameterAccess {
public:
    CParameterMap() = default;
    explicit CParameterMap(std::map<int, std::string> values) : values(std::move(values)) {}

    std::string GetValue(int id) const override {
        auto it = values.find(id);
        return it == values.end() ? std::string() : it->second;
    }
    void SetValue(int id, std::string_view value) override {
        auto it = values.find(id);
        if (it == values.end()) {
            unknownWrites.push_back(id);
            return;
        }
        it->second = value;
    }
    void NotifyChanged(int id, int writeCode) override {
        notifications.emplace_back(id, writeCode);
    }

    std::map<int, std::string> values;
    std::vector<std::pair<int, int>> notifications;  // parameter id, write code
    std::vector<int> unknownWrites;
};
