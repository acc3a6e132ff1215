#include "codecs/ParameterValues.h"

#include "codecs/NumberText.h"

namespace panel {

std::string GetText(const IParameterValues& values, int id) {
    std::string value;
    values.GetValue(id, value);
    return value;
}

int GetInt(const IParameterValues& values, int id) {
    return TextToInt(GetText(values, id));
}

bool SetInt(IParameterValues& values, int id, int64_t number) {
    return values.SetValue(id, std::to_string(number));
}

}  // namespace panel
