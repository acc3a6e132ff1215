#pragma once

#include <cstdint>

#include "common/codecs/ParameterAccess.h"

namespace panel {

// The panel codecs read and write parameter values through the view of a device object that both
// families share: values are stored as they are, and a parsed channel bit is reported.
using BlockCodecs::CParameterAccess;

// The value read as a leading decimal number (LeadingInt); 0 for a missing parameter.
int GetInt(const CParameterAccess& values, int id);
// Stores the decimal text of a number.
void SetInt(CParameterAccess& values, int id, int64_t number);

}  // namespace panel
