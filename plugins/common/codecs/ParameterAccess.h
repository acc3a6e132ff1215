#pragma once

#include <string>
#include <string_view>

namespace BlockCodecs {

// What the block codecs need from a device object: the value texts of its parameters, and a way
// to tell the program that a parameter changed. A device class implements it over its parameter
// store; tests implement it over a map.
class CParameterAccess {
public:
    virtual ~CParameterAccess() = default;

    // The value text of a parameter; empty when the device has no such parameter.
    virtual std::string GetValue(int id) const = 0;
    // Stores a value text as it is: no choice mapping and no notification. A parameter that the
    // device does not have is left alone.
    virtual void SetValue(int id, std::string_view value) = 0;
    // Tells the program that the parameter changed and names the write command whose block
    // carries it (host callback code 1), so that the command is queued for the next write.
    virtual void NotifyChanged(int id, int writeCode) = 0;
};

}  // namespace BlockCodecs
