#pragma once

#include <string_view>
#include <vector>

#include "panel/codecs/ParameterTable.h"

namespace panel {

// The parameter and command tables of the extension modules ("EXT.LN.01", "EXT.ETHERNET",
// "EXT.RIROVID", "EXT.VR.01", "EXT.PX", "EXT.KA.01") and of the control-group bus
// ("BUS.CONTROL"); empty for any other type id.
ParameterTable MakeModuleParameters(std::string_view typeId);
std::vector<CommandCode> ModuleCommandTable(std::string_view typeId);

}  // namespace panel
