#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// The partition numbers that the radio-system converter takes (its parameter 257): decimal
// numbers separated by ",".

// The numbers of the list; empty items are skipped, any other item is read as `atoi` reads it.
std::vector<int32_t> ParsePartitionList(std::string_view list);
// The numbers joined by ",".
std::string FormatPartitionList(std::span<const int32_t> numbers);

}  // namespace panel
