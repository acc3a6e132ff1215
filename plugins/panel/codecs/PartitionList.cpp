/*
 * Converts between a comma-separated partition list and its numbers: parsing skips empty items and
 * reads each other item's leading integer, and formatting joins the numbers with commas.
 */
#include "panel/codecs/PartitionList.h"

#include "base/Config.h"
#include "base/TextHelpers.h"

namespace panel {

std::vector<int32_t> ParsePartitionList(std::string_view list) {
    std::vector<int32_t> numbers;
    for (const std::string& item : SplitText(list, ",")) {
        if (!item.empty()) {
            // For example "1,,2" yields {1, 2}, since the empty middle item is skipped rather than
            // read as 0.
            numbers.push_back(LeadingInt(item));
        }
    }
    return numbers;
}

std::string FormatPartitionList(std::span<const int32_t> numbers) {
    std::string list;
    for (size_t i = 0; i < numbers.size(); ++i) {
        // No separator goes before the first number, so an empty span gives "" and {3, 7} gives
        // "3,7".
        list += i == 0 ? "" : ",";
        list += std::to_string(numbers[i]);
    }
    return list;
}

}  // namespace panel
