#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transmitter/pages/PageLayouts.h"

// The value a grid stores for an edited row: the typed text after the row's correction, if the
// rules name one for the row's id.
std::string CorrectGridValue(const GridRules& rules, int32_t id, std::string_view text);

// The row id of one field of a connection parameter: 2^31 + parameter id * 2^16 + field index,
// a negative 32-bit number (field 0 the address, 1 the first port, 2 the last port).
int32_t ConnectionFieldId(int32_t parameterId, int field);
bool IsConnectionFieldId(int32_t id);
int32_t ConnectionParameterOf(int32_t id);  // bits 16 to 30
int ConnectionFieldOf(int32_t id);          // bits 0 to 15
// The key of a field in the connection text: "P.0", "P.1", ...
std::string ConnectionFieldKey(int field);
