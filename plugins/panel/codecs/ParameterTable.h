#pragma once

#include <string>
#include <vector>

namespace panel {

// The parameter table of a device class as data: the device object adds the groups and the
// parameters in this order, which is also the order of the parameter export.

struct ParameterChoice {
    std::string label;  // shown
    std::string value;  // stored
};

struct ParameterDef {
    int id;
    int group;
    int command;  // the write command whose block carries it; -1 for none
    std::string defaultValue = {};
    std::string caption = {};
    int flag = 1;
    std::vector<ParameterChoice> choices = {};
};

struct GroupDef {
    int id;
    std::string caption;
};

struct ParameterTable {
    std::vector<GroupDef> groups;
    std::vector<ParameterDef> parameters;
};

// The entries of a command table: a command code and its mask (2 write, 1 read).
struct CommandCode {
    int code;
    int mask;
};
inline constexpr int kWriteMask = 2;
inline constexpr int kReadMask = 1;

}  // namespace panel
