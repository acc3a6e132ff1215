#pragma once

#include <string_view>

#include "panel/codecs/ParameterTable.h"

// The parameter table of any panel-side type id (empty for an unknown one).
panel::ParameterTable ParameterTableOf(std::string_view typeId);
