/*
 * Builds the static table of control-panel page models, one per type id, and answers lookups into
 * it. A few base builders fill every field; the variants copy one and change only what differs.
 * Models() builds the vector once, on first use, as a function-local static, so the pointers that
 * FindControlPanelPageModel returns stay valid for the rest of the run. The file also keeps the
 * outputs page's durations with nearest-entry rounding, and the relay tactics.
 */
#include "panel/pages/ControlPanelPageModels.h"

#include <cstdint>
#include <cstdlib>

#include "panel/codecs/PanelIds.h"
#include "panel/pages/PanelIcons.h"

namespace panel::pkp {

namespace {

const char* const kDelayedAlarmText = "Формировать событие \"Задержанная тревога\"";

// The fields follow LoopTableModel's order: title, width, types, strategies, strategy column
// width, flags. Each flag is text, icon, the bits it writes, then its tick mask.
LoopTableModel EightLoopTable() {
    return {
        "Шлейф",
        70,
        {"Охранный", "Пожарный"},
        {"Дымовой, без перезапроса", "Дымовой, c перезапросом", "Тепловой", "Ручной извещатель"},
        200,
        {{"65 мс", kIconFlagFast, 1, 1},
         {"Задержка", kIconFlagDelay, 2, 2},
         {"Автовзятие", kIconFlagAutoArm, 4, 4},
         {"Круглосуточный", kIconFlagAllDay, 8, 8},
         // bit 4 is unused, but a loop stored with it counts as a silent alarm
         {"Тихая тревога", kIconFlagSilent, 32, 48}}};
}

// Keeps the base widths and flags; only the type list shrinks to one entry and the strategy texts
// change.
LoopTableModel N3LoopTable() {
    LoopTableModel table = EightLoopTable();
    table.types = {"Охранный"};
    table.strategies = {"Дымовой (2), без перезапроса", "Дымовой (2), c перезапросом",
                        "Тепловой (2)", "Произвольный (1)"};
    return table;
}

// The flag list drops "65 мс" and adds "Инверсия" on bit 16, the bit that the base table's tick
// mask for "Тихая тревога" also covers.
LoopTableModel DigitalInputTable() {
    LoopTableModel table = EightLoopTable();
    table.numberTitle = "Цифровой вход";
    table.numberWidth = 100;
    table.types = {"Охранный ПЦН", "Пожарный ПЦН"};
    table.strategyWidth = 0;
    table.flags = {{"Задержка", kIconFlagDelay, 2, 2},
                   {"Автовзятие", kIconFlagAutoArm, 4, 4},
                   {"Круглосуточный", kIconFlagAllDay, 8, 8},
                   {"Инверсия", kIconFlagInversion, 16, 16}};
    return table;
}

// Each entry is a control number, a parameter id and the box text, as AddBoundCheck receives them.
const std::vector<CheckBinding> kThreePowerChecks = {
    {1011, kMainsCheck, "Контроль наличия основного питания (220В)"},
    {1012, kBatteryCheck, "Контроль наличия резервного питания (АКБ)"},
    {1013, kBatteryVoltageCheck, "Контроль напряжения на АКБ"}};

// The voltage check stays in the list with hidden set, rather than being removed, so the other two
// keep their positions.
std::vector<CheckBinding> PowerChecksWithoutVoltage() {
    std::vector<CheckBinding> checks = kThreePowerChecks;
    checks[2].hidden = true;  // 515 travels in no block of these models
    return checks;
}

const std::vector<CheckBinding> kTwoPowerChecks = {
    {1011, kMainsCheck, "Контроль наличия основного питания (220В)"},
    {1013, kBatteryCheck, "Контроль напряжения на АКБ"}};

const std::vector<CheckBinding> kExtendedChecks = {{1014, kTamperControl, "Контроль тампера"},
                                                   {1016, kDelayedAlarm, kDelayedAlarmText}};

const std::vector<OutputRow> kThreeOutputs = {
    {"R", 0, "Сирена"}, {"D", 1, "Лампа <Неисправность>"}, {"L", 2, "Лампа <Режим>"}};

// In LoopPageControls order: delay edit 1017, start edit 1018, start button 1019, start-number
// controls shown, select combo 1020, narrow dialog.
constexpr LoopPageControls kR6Controls = {1017, 1018, 1019, true, 1020, false};

// The initializer is positional in ControlPanelPageModel field order. Reordering that struct's
// fields would silently misassign the bools and vectors here, in N3Model and in L3Model.
ControlPanelPageModel EightLoopModel(std::string_view typeId, int loops) {
    return {typeId,
            loops,
            EightLoopTable(),
            kR6Controls,
            true,
            kThreePowerChecks,
            true,
            {kThreeOutputs, OutputChoices::OwnRemoteFire, true, false},
            kExtendedChecks,
            false,
            HelpFamily::EightLoops};
}

// Always eight loops; only the select combo's number changes, and the outputs offer no "Пожар"
// choice.
ControlPanelPageModel CdmaModel(std::string_view typeId) {
    ControlPanelPageModel model = EightLoopModel(typeId, 8);
    model.loopControls.selectCombo = 1021;
    model.outputs.choices = OutputChoices::OwnRemote;
    return model;
}

// Differs from the base only in the hidden voltage check, the "Инверсия" column and the wider
// select dialog.
ControlPanelPageModel FramedModel(std::string_view typeId, int loops) {
    ControlPanelPageModel model = EightLoopModel(typeId, loops);
    model.powerChecks = PowerChecksWithoutVoltage();
    model.outputs.inversion = true;
    model.loopControls.wideSelect = true;
    return model;
}

// Has no power page, and its loop controls are renumbered so that 1017 becomes the select combo
// rather than the delay edit.
ControlPanelPageModel DrvModel() {
    ControlPanelPageModel model = EightLoopModel("PKP.DRV.05.02", 8);
    model.loopControls = {1004, 1018, 1019, true, 1017, false};
    model.powerPage = false;
    model.powerChecks = {};
    model.outputs.inversion = true;
    model.relayControls = true;
    return model;
}

ControlPanelPageModel N3Model() {
    return {
        "PKP.Irvak.N3",
        4,
        N3LoopTable(),
        {1016, 1017, 1018, true, 1019, false},
        true,
        kTwoPowerChecks,
        true,
        {{{"R", 0, "Сирена"}, {"L", 2, "Лампа <Режим>"}}, OutputChoices::OwnRemote, false, false},
        {{1014, kTamperControl, "Контроль тампера"}, {1015, kDelayedAlarm, kDelayedAlarmText}},
        false,
        HelpFamily::N3};
}

// Has no outputs page and no start-number controls (startNumber false, selectCombo 0). Its single
// extended check puts the delayed-alarm event on control 1014, without the quotes used in
// kDelayedAlarmText.
ControlPanelPageModel L3Model(std::string_view typeId) {
    return {typeId,
            4,
            DigitalInputTable(),
            {1016, 1017, 1018, false, 0, false},
            true,
            kTwoPowerChecks,
            false,
            {},
            {{1014, kDelayedAlarm, "Формировать событие Задержанная тревога"}},
            false,
            HelpFamily::L3};
}

const std::vector<ControlPanelPageModel>& Models() {
    // Lookups scan this vector in this order and return the first entry whose typeId matches.
    static const std::vector<ControlPanelPageModel> models = {
        EightLoopModel("PKP.Irvak.R6", 8),
        EightLoopModel("PKP.Irvak.R6.02", 8),
        CdmaModel("PKP.Irvak.R6CDMA"),
        CdmaModel("PKP.Irvak.R6CDMA.02"),
        EightLoopModel("PKP.Irvak.R3.02", 4),
        FramedModel("PKP.Irvak.W6.01", 8),
        FramedModel("PKP.Irvak.R3.03", 4),
        FramedModel("PKP.Irvak.R6.03", 8),
        DrvModel(),
        N3Model(),
        L3Model("PKP.Irvak.L3"),
        L3Model("PKP.Irvak.L3.02"),
    };
    return models;
}

// Listed in ascending seconds; entry 0, "Постоянно", holds 0 seconds.
constexpr OutputDuration kDurations[] = {
    {"Постоянно", 0},   {"1 минута", 60},   {"5 минут", 300}, {"10 минут", 600},
    {"20 минут", 1200}, {"30 минут", 1800}, {"1 час", 3600},
};

// Combo order is not value order: "По умолчанию" comes first but carries 255.
constexpr std::pair<const char*, int> kRelayTactics[] = {
    {"По умолчанию", 255}, {"Под охраной", 0}, {"Пожар", 1}, {"Тревога", 2}};

}  // namespace

const ControlPanelPageModel* FindControlPanelPageModel(std::string_view typeId) {
    for (const ControlPanelPageModel& model : Models()) {
        if (model.typeId == typeId) {
            return &model;
        }
    }
    return nullptr;
}

std::span<const ControlPanelPageModel> ControlPanelPageModels() {
    return Models();
}

std::span<const OutputDuration> OutputDurations() {
    return kDurations;
}

// Returns an index into kDurations, not seconds. The strict < keeps the earlier entry on a tie,
// and the int64_t differences avoid overflow near INT_MIN. For example, 450 is 150 away from both
// 300 and 600, so the result is 2 ("5 минут"); any negative input yields 0.
int NearestDuration(int seconds) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(std::size(kDurations)); ++i) {
        if (std::llabs(int64_t{kDurations[i].seconds} - seconds) <
            std::llabs(int64_t{kDurations[best].seconds} - seconds)) {
            best = i;
        }
    }
    return best;
}

std::span<const std::pair<const char*, int>> RelayTactics() {
    return kRelayTactics;
}

}  // namespace panel::pkp
