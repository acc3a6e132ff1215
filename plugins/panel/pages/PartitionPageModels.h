#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "panel/pages/PanelPage.h"

namespace panel::par {

// What the partition pages of one model show, one row per type id with pages.

// A drop-down list bound to a parameter through its entries' item data. A value that no entry
// carries selects `fallback` (-1: none).
struct ListBinding {
    int controlId = 0;
    int parameterId = -1;  // -1: the model has no such list
    QString label;
    std::vector<std::pair<QString, int>> entries;
    int fallback = -1;
    bool hidden = false;
};

struct PartitionPageModel {
    std::string_view typeId;
    bool attempts;     // the list 1009 of arming attempts (257)
    int delayMaximum;  // the arming delay 1004 (258)
    bool delayHidden;
    ListBinding loopMode;  // 1007
    ListBinding method;    // 1010, the arming control method
    std::vector<CheckBinding> checks;
    bool serviceCode;         // 1016 (266)
    ListBinding restoreTime;  // 1012 of "PAR.LMR.01" (769)
    bool armingFirstHelp;     // the L3 and LMR text of the configuration page
    int keyRows;              // rows of the key base page; 0: no key base page
    bool passwordMode;        // keypad passwords when the arming method is 3
};

const PartitionPageModel* FindPartitionPageModel(std::string_view typeId);
std::span<const PartitionPageModel> PartitionPageModels();

// The value of the arming method that turns the key base into keypad passwords.
inline constexpr int kKeypadArming = 3;
// The parameter of the arming method of the generation-2 partitions.
inline constexpr int kArmingMethod = 261;

}  // namespace panel::par
