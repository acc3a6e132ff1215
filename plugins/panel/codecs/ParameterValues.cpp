/*
 * Number helpers over CParameterAccess: reads go through LeadingInt, and writes store
 * std::to_string text.
 */
#include "panel/codecs/ParameterValues.h"

#include <string>

#include "base/Config.h"

namespace panel {

int GetInt(const CParameterAccess& values, int id) {
    return LeadingInt(values.GetValue(id));
}

void SetInt(CParameterAccess& values, int id, int64_t number) {
    values.SetValue(id, std::to_string(number));
}

}  // namespace panel
