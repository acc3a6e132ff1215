#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextHelpers.h"

// What every object of a device type shares about one parameter of its table: everything but
// the value. Every value is text (numbers as decimal text); how a value is edited is decided by
// the page that shows it, how it is packed by the codec that writes it. A parameter with choices
// is an enumeration: `labels` are shown, `values` are stored.
struct CParameterInfo {
    int32_t flag = 1;  // read only by the property-grid pages of some transmitter families
    int32_t id = 0;
    int32_t groupId = -1;
    int32_t commandCode = -1;  // the write command whose block carries the value; -1: none
    std::string caption;
    std::string defaultValue;
    std::vector<std::string> labels;
    std::vector<std::string> values;  // as many as labels

    bool HasChoices() const { return !labels.empty(); }
    // Values default to the labels themselves; a missing value is its label, an extra one dropped.
    void SetChoices(std::vector<std::string> newLabels, std::vector<std::string> newValues = {});
};

// One parameter of a device object: the type's description and the object's own value.
struct CParameter {
    const CParameterInfo* info = nullptr;
    std::string value;

    bool HasChoices() const { return info->HasChoices(); }
    // The first label equal to the text (exact) selects its value. False, value unchanged, when no
    // label matches.
    bool SelectChoice(std::string_view label);
    // The index of the first choice whose value is the current value, or -1.
    int FindChoiceOfValue() const;
};

// ";"-lists: GetListValue and SetListValue (base/TextHelpers.h).

// ","-tables: decimal items separated by ",". SplitByComma (base/TextHelpers.h) reads them; this
// joins items back into one value text.
std::string JoinByComma(const std::vector<std::string>& items);

// Reverses the four bytes of a 32-bit value (IPv4 addresses between network and device order).
void SwapByteOrder32(uint32_t& value);
