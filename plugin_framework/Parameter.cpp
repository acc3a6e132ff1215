/*
 * Keeps the labels and stored values of an enumerated parameter in step by index, and holds small
 * helpers for comma lists and byte order.
 */
#include "plugin_framework/Parameter.h"

#include <algorithm>

void CParameterInfo::SetChoices(std::vector<std::string> newLabels,
                                std::vector<std::string> newValues) {
    size_t given = newValues.size();
    if (given == 0) {
        newValues = newLabels;
    }
    // For example, labels a,b,c with values 1 give given=1, a resize to three and a loop that
    // fills in b and c, so the values become 1,b,c. Four values would be cut to three.
    newValues.resize(newLabels.size());
    for (size_t i = given; i < newLabels.size(); ++i) {
        newValues[i] = newLabels[i];
    }
    labels = std::move(newLabels);
    values = std::move(newValues);
}

bool CParameter::SelectChoice(std::string_view label) {
    const std::vector<std::string>& labels = info->labels;
    auto it = std::find(labels.begin(), labels.end(), label);
    if (it == labels.end()) {
        return false;
    }
    // The value at the matching label's index is taken; this relies on values being as long as
    // labels, and info must not be null.
    value = info->values[static_cast<size_t>(it - labels.begin())];
    return true;
}

int CParameter::FindChoiceOfValue() const {
    const std::vector<std::string>& values = info->values;
    auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

std::string JoinByComma(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += items[i];
    }
    return text;
}

// For example, 0x0A000001 becomes 0x0100000A.
void SwapByteOrder32(uint32_t& value) {
    value = ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
            (value >> 24);
}
