#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "panel/codecs/ParameterTable.h"

namespace panel {

// The service code that a new generation-2 partition starts with, unless the program's
// configuration hands it another (see CPartitionDevice).
inline constexpr std::string_view kBuiltInServiceCode = "4073";

// What sets the partition models apart, one table row per plug-in type id.

enum class PartitionFamily {
    Generation2,  // 32-byte 0xAA record (139/140) with a service code, 32-entry key base (129/130)
    Generation1,  // 8-byte block (11/12), 16-entry key base (5/6)
    Drv05_02,     // generation 1 with its own id order
    L3,           // 8-byte block (11/12); key base 5/6 answered but not listed
    L3_02,        // 32-byte record (139/140); 16-entry key base answered under 129/130
    Lmr,          // restore-time block (87/88); 8-byte block and key base answered
    Bare,         // no parameters, no commands
};

struct PartitionModel {
    std::string_view typeId;
    PartitionFamily family;
    // Byte 19 of the generation-2 record: -1 asks the host for the extension modules, any other
    // value is sent as it is.
    int fixedExtensionType;
    std::vector<std::string_view> nameTable;  // type ids the user may add below the partition
};

const PartitionModel* FindPartitionModel(std::string_view typeId);
std::span<const PartitionModel> PartitionModels();

ParameterTable MakePartitionParameters(PartitionFamily family);
std::vector<CommandCode> PartitionCommandTable(PartitionFamily family);

// The model numbers of the extension modules that a generation-2 partition reports in byte 19
// of its record: 1000 gives 1, 1001 gives 3, 1002 gives 2; the first such module counts.
int ExtensionTypeOfModel(int modelNumber);

}  // namespace panel
