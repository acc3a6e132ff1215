#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// The value texts of a device's parameters, as the block codecs see them. A device object
// implements it over its parameter store; tests implement it over a map.
class IParameterValues {
public:
    virtual ~IParameterValues() = default;
    // False, and `value` untouched, when the device has no parameter of that id.
    virtual bool GetValue(int id, std::string& value) const = 0;
    // Stores the text as it is: no choice mapping, no notification. False when the id is unknown.
    virtual bool SetValue(int id, std::string_view value) = 0;
};

// The value text of a parameter; empty when the device has none of that id.
std::string GetText(const IParameterValues& values, int id);
// The value read as `atoi` reads it; 0 for a missing parameter.
int GetInt(const IParameterValues& values, int id);
// Stores the decimal text of a number.
bool SetInt(IParameterValues& values, int id, int64_t number);

}  // namespace panel
