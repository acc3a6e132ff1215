#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "plugin_framework/Parameter.h"

// A group of parameters as the pages show them. Group ids are multiples of 256; a parameter names
// its group by id.
struct ParameterGroup {
    int32_t id = 0;
    std::string caption;
};

// The parameter table of a device type: its groups, and its parameters in table order with an
// index by id. The first object of a type builds it; once shared by the type's objects it does
// not change (an object that adds to it works on its own copy).
class CDeviceParameterTable {
public:
    const std::deque<CParameterInfo>& GetParameters() const { return parameters_; }
    const std::vector<ParameterGroup>& GetGroups() const { return groups_; }
    // The position of a parameter in table order, or -1.
    int Find(int32_t id) const;

    void AddGroup(ParameterGroup group) { groups_.push_back(std::move(group)); }
    // Appends a parameter; null (and nothing added) when the id exists. The parameters already
    // in the table stay where they are.
    const CParameterInfo* Add(CParameterInfo parameter);

private:
    std::deque<CParameterInfo> parameters_;
    std::vector<ParameterGroup> groups_;
    std::vector<std::pair<int32_t, uint32_t>> index_;  // id and position, sorted by id
};
