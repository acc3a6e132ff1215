/*
 * Reads and edits the index list as plain text, with no state kept between calls. Each function
 * splits the list on ";" again, reads each item with ReadItem and matches items by address and
 * output.
 */
#include "panel/codecs/OutputIndexList.h"

#include <optional>
#include <vector>

#include "base/Config.h"
#include "base/TextHelpers.h"

namespace panel {

namespace {

struct IndexItem {
    int address;
    int output;
    int index;
};

// Only the count of fields decides whether an item is well formed; each field then goes through
// LeadingInt.
std::optional<IndexItem> ReadItem(std::string_view item) {
    std::vector<std::string> fields = SplitText(item, ",");
    if (fields.size() != 3) {
        return std::nullopt;
    }
    return IndexItem{LeadingInt(fields[0]), LeadingInt(fields[1]), LeadingInt(fields[2])};
}

bool Names(const std::optional<IndexItem>& item, int address, int output) {
    return item && item->address == address && item->output == output;
}

}  // namespace

int GetOutputIndex(std::string_view list, int address, int output) {
    // The first matching item wins, so a later duplicate for the same output is ignored.
    for (const std::string& text : SplitText(list, ";")) {
        std::optional<IndexItem> item = ReadItem(text);
        if (Names(item, address, output)) {
            return item->index;
        }
    }
    // 0 is also what an item stored with index 0 gives, so a caller cannot tell a cleared output
    // from a missing one.
    return 0;
}

bool IsIndexUsed(std::string_view list, int index) {
    for (const std::string& text : SplitText(list, ";")) {
        std::optional<IndexItem> item = ReadItem(text);
        // Index 0 counts as well: for "3,1,7;3,2,0", IsIndexUsed(list, 0) is true.
        if (item && item->index == index) {
            return true;
        }
    }
    return false;
}

std::string SetOutputIndex(std::string_view list, int address, int output, int index) {
    std::vector<std::string> items = SplitText(list, ";");
    std::string item =
        std::to_string(address) + "," + std::to_string(output) + "," + std::to_string(index);
    bool replaced = false;
    // Only the first matching item is rewritten; malformed items and later duplicates keep their
    // text and position.
    for (std::string& text : items) {
        if (Names(ReadItem(text), address, output)) {
            text = item;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // For example, SetOutputIndex("3,1,7", 3, 2, 5) gives "3,1,7;3,2,5".
        items.push_back(item);
    }
    std::string joined;
    for (size_t i = 0; i < items.size(); ++i) {
        joined += i == 0 ? "" : ";";
        joined += items[i];
    }
    return joined;
}

}  // namespace panel
