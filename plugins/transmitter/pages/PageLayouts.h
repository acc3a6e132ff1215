#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the property-grid pages of the transmitters (and of the extension modules that show the
// same pages) show for one plug-in: plain data, one table entry per model variant.

// One piece of a row handler's grid: a parameter group (a category with a row per parameter) or
// a connection parameter (a category with the rows "Адрес" and the two ports).
struct GridContent {
    enum class Kind { Group, Connection };
    Kind kind = Kind::Group;
    int32_t id = 0;
};
constexpr GridContent GroupRows(int32_t groupId) {
    return {GridContent::Kind::Group, groupId};
}
constexpr GridContent ConnectionRows(int32_t parameterId) {
    return {GridContent::Kind::Connection, parameterId};
}

// A correction the grid applies to an edited value before it is stored and shown.
struct EditCorrection {
    enum class Rule {
        AccessPoint,  // keep only 0-9, a-z, A-Z and "."
        SmsNumber,    // digits and a leading "+"; a number not beginning with a prefix is emptied
        AtLeast,      // a number below `minimum` becomes `minimum`
    };
    int32_t id = 0;
    Rule rule = Rule::AtLeast;
    int minimum = 0;            // AtLeast
    std::string_view prefixes;  // SmsNumber: the characters a kept number may begin with
};
constexpr EditCorrection KeepAccessPointChars(int32_t id) {
    return {id, EditCorrection::Rule::AccessPoint, 0, {}};
}
constexpr EditCorrection KeepSmsNumber(int32_t id, std::string_view prefixes) {
    return {id, EditCorrection::Rule::SmsNumber, 0, prefixes};
}
constexpr EditCorrection AtLeast(int32_t id, int minimum) {
    return {id, EditCorrection::Rule::AtLeast, minimum, {}};
}

// Values that choosing one value of a parameter sets in other rows of the grid, unreported.
struct PresetValues {
    int32_t triggerId = 0;
    int64_t triggerValue = 0;
    std::vector<std::pair<int32_t, int64_t>> values;  // in the order they are set
};

// How the grid is filled and edited.
struct GridRules {
    bool flaggedOnly = false;        // rows only for parameters whose flag is 1
    std::vector<int32_t> hiddenIds;  // parameters that get no row
    // Parameters that the device reads as a number: their rows take digits only. The port rows
    // of a connection always do.
    std::vector<int32_t> numberIds;
    std::vector<EditCorrection> corrections;
    std::vector<PresetValues> presets;
};

// One entry of the notification page's channel list: its name, its bit in parameter 257 (also
// the key of its row handler) and its rows. The device class names the block that carries the
// bit.
struct ChannelRow {
    std::string_view name;
    int bit = 0;
    std::vector<GridContent> contents;
};

// The notification page: a channel list beside the grid, or (no channels) the grid alone with
// one row handler (key 0) that fills `singleRow`.
struct NotificationLayout {
    std::string_view columnTitle = "Каналы оповещения";
    std::vector<ChannelRow> channels;
    std::vector<GridContent> singleRow;
    GridRules rules;
};

// The interface page: one row handler (key 0).
struct InterfaceLayout {
    std::vector<GridContent> contents;
    GridRules rules;
};

// The Rirovid zone-table page: the control numbers of its two lists.
struct RirovidLayout {
    int localListId = 1013;
    int globalListId = 1014;
};

// The layouts of a plug-in type id; throws std::invalid_argument for a type id without one.
const NotificationLayout& GetNotificationLayout(std::string_view typeId);
const InterfaceLayout& GetInterfaceLayout(std::string_view typeId);
const RirovidLayout& GetRirovidLayout(std::string_view typeId);
