/*
 * Builds one static table of partition page models, one per type id, and looks models up in it by
 * type id. Small helpers build the list and check bindings that related models share. The
 * generation-2 and generation-1 families differ in delay maximum, method values, service code, key
 * rows and password mode. The Drv, L3 and LMR models move parameter ids, drop lists or hide
 * controls. Models() fills its vector once, on the first call, so the pointers and span handed out
 * stay valid and unchanged for the rest of the run.
 */
#include "panel/pages/PartitionPageModels.h"

#include "panel/codecs/PartitionBlocks.h"

namespace panel::par {

namespace {

// One caption for every model's method list, whatever entries that list carries.
const QString kMethodLabel = QStringLiteral("Способ управления постановкой");

// Values 0 and 1 on control 1007. The parameter is 260 for both generation families and 259 for
// Drv, which is why it is a parameter here.
ListBinding LoopMode(int parameterId) {
    return {1007,
            parameterId,
            QStringLiteral("Режим постановки по 1-му шлейфу"),
            {{QStringLiteral("Не контролировать"), 0}, {QStringLiteral("Контролировать"), 1}}};
}

// Stores 0 or 1, unlike the generation-2 method, which stores 1, 5, 3 or 7 on the same control.
ListBinding KeyOrSwitch(int parameterId) {
    return {1010,
            parameterId,
            kMethodLabel,
            {{QStringLiteral("Электронный ключ"), 0}, {QStringLiteral("Скрытый выключатель"), 1}}};
}

// Always parameter 262, with no fallback, so a value other than 0 or 1 selects nothing. L3 shows
// the list and LMR hides it.
ListBinding HiddenSwitchKinds(bool hidden) {
    return {1010,
            262,
            kMethodLabel,
            {{QStringLiteral("Скрытый выключатель"), 0},
             {QStringLiteral("Скрытый выключатель(с инверсией)"), 1}},
            -1,
            hidden};
}

// Four consecutive parameters from `firstId`: 262 gives 262 to 265 on controls 1012 to 1015. Only
// the RS 485 and lamp boxes take a hide flag.
std::vector<CheckBinding> GenerationChecks(int firstId, bool hideRs485, bool hideLamp) {
    return {{1012, firstId, QStringLiteral("Инверсия скрытого выключателя")},
            {1013, firstId + 1, QStringLiteral("Формировать событие 'Авария интерфейса RS 485'"),
             hideRs485},
            {1014, firstId + 2, QStringLiteral("Квитирование на лампу 'Режим'"), hideLamp},
            {1015, firstId + 3, QStringLiteral("Звуковое оповещения при постановке/снятии")}};
}

CheckBinding LampCheck(bool hidden) {
    return {1009, 263, QStringLiteral("Квитирование на лампу Режим"), hidden};
}

// A stored method value other than 1, 5, 3 or 7 selects the fallback 0. With password mode on,
// kKeypadArming (3) turns the 32 key rows into keypad passwords. Only "PAR.Irvak.R3.03" hides the
// RS 485 box.
PartitionPageModel Generation2(std::string_view typeId, bool hideRs485) {
    return {typeId,
            true,
            65535,
            false,
            LoopMode(260),
            {1010,
             kArmingMethod,
             kMethodLabel,
             {{QStringLiteral("Электронный ключ"), 1},
              {QStringLiteral("Скрытый выключатель"), 5},
              {QStringLiteral("Клавиатура"), kKeypadArming},
              {QStringLiteral("Кнопка"), 7}},
             0},
            GenerationChecks(262, hideRs485, false),
            true,
            {},
            false,
            32,
            true};
}

// Generation 2's layout, but the delay goes only to 255, the method stores 0 or 1, there is no
// service code, and the key base has 16 rows.
PartitionPageModel Generation1(std::string_view typeId, bool hideRs485) {
    return {typeId,
            true,
            255,
            false,
            LoopMode(260),
            KeyOrSwitch(261),
            GenerationChecks(262, hideRs485, false),
            false,
            {},
            false,
            16,
            false};
}

// Generation 1 with every parameter one lower (loop 259, method 260, checks 261 to 264). The lamp
// box is hidden here instead of the RS 485 box.
PartitionPageModel Drv() {
    return {"PAR.DRV.05.02",
            true,
            255,
            false,
            LoopMode(259),
            KeyOrSwitch(260),
            GenerationChecks(261, false, true),
            false,
            {},
            false,
            16,
            false};
}

// The empty loop binding keeps parameterId -1, so this model has no loop list. Its key rows are 0,
// so it has no key base page either.
PartitionPageModel L3_02() {
    return {"PAR.Irvak.L3.02",
            false,
            255,
            false,
            {},
            {1010,
             261,
             kMethodLabel,
             {{QStringLiteral("Скрытый выключатель"), 5}, {QStringLiteral("Кнопка"), 7}},
             0},
            {{1012, 264, QStringLiteral("Инверсия скрытого выключателя")}, LampCheck(false)},
            false,
            {},
            true,
            0,
            false};
}

PartitionPageModel L3() {
    return {"PAR.Irvak.L3",     false, 255, false, {}, HiddenSwitchKinds(false),
            {LampCheck(false)}, false, {},  true,  0,  false};
}

// Stored seconds map to entries; 120 selects "2 мин". With no fallback, a value such as 90 selects
// no entry.
PartitionPageModel Lmr() {
    return {"PAR.LMR.01",
            false,
            255,
            true,
            {},
            HiddenSwitchKinds(true),
            {LampCheck(true)},
            false,
            {1012,
             kRestoreTime,
             QStringLiteral("Время восстановления тревоги, сек."),
             {{QStringLiteral("30 сек"), 30},
              {QStringLiteral("1 мин"), 60},
              {QStringLiteral("2 мин"), 120},
              {QStringLiteral("3 мин"), 180},
              {QStringLiteral("4 мин"), 240},
              {QStringLiteral("5 мин"), 300},
              {QStringLiteral("10 мин"), 600},
              {QStringLiteral("20 мин"), 1200}}},
            true,
            0,
            false};
}

const std::vector<PartitionPageModel>& Models() {
    static const std::vector<PartitionPageModel> models = {
        Generation2("PAR.Irvak.R6.03", false),
        Generation2("PAR.Irvak.R3.03", true),
        Generation2("PAR.Irvak.W6.01", false),
        Generation1("PAR.Irvak.R6", false),
        Generation1("PAR.Irvak.R6.02", false),
        Generation1("PAR.Irvak.R6CDMA", false),
        Generation1("PAR.Irvak.R6CDMA.02", false),
        Generation1("PAR.Irvak.R3.02", true),
        Generation1("PAR.Irvak.N3", false),
        Drv(),
        L3_02(),
        L3(),
        Lmr(),
    };
    return models;
}

}  // namespace

// A linear search comparing type id text. The first match wins, and an unknown id gives nullptr.
const PartitionPageModel* FindPartitionPageModel(std::string_view typeId) {
    for (const PartitionPageModel& model : Models()) {
        if (model.typeId == typeId) {
            return &model;
        }
    }
    return nullptr;
}

// A view over the static vector, in the order Models() lists the models.
std::span<const PartitionPageModel> PartitionPageModels() {
    return Models();
}

}  // namespace panel::par
