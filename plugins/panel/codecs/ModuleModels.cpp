/*
 * Describes, for each extension-module type, the parameter groups and parameters a device object
 * shows and the commands it exchanges. One static table maps each type to its command codes and to
 * a function that builds its ParameterTable afresh on every call. Lookup goes through FindModel on
 * the type id, and an unknown type gives an empty table and no commands. In each parameter row the
 * third value is the carrying command, which is the first of the module's listed pair, or
 * kNoCommand.
 */
#include "panel/codecs/ModuleModels.h"

#include "panel/codecs/ModelLookup.h"

namespace panel {

namespace {

// Marks parameters that no command carries; the radio converter and the control bus have only such
// parameters and list no commands.
constexpr int kNoCommand = -1;

ParameterTable LanModule() {
    constexpr int kEthernet = 153;
    constexpr int kPstnLine = 155;
    ParameterTable table;
    // Each parameter id lies just above its group's id, a multiple of 256. Groups sharing a name,
    // such as the two Общие настройки, are told apart only by id.
    table.groups = {{256, "Общие настройки"},      {5376, "Параметры подключения"},
                    {5632, "Параметры адаптера"},  {5888, "Тестирование"},
                    {6144, "Общие настройки"},     {6400, "Параметры соединения"},
                    {6656, "Параметры соединения"}};
    // Ethernet parameters go with 153 and PSTN-line ones with 155, the first of the pairs 153/154
    // and 155/156 in this module's command list.
    table.parameters = {
        {257, 256, kNoCommand, "", "Активные каналы"},
        {5378, 5376, kEthernet, "", "Подключение 1"},
        {5379, 5376, kEthernet, "", "Подключение 2"},
        {5380, 5376, kEthernet, "", "Подключение 3"},
        {5381, 5376, kEthernet, "", "Подключение 4"},
        {5633, 5632, kEthernet, "", "Локальный IP"},
        {5634, 5632, kEthernet, "", "Маска"},
        {5635, 5632, kEthernet, "", "Шлюз"},
        {5636, 5632, kEthernet, "", "DNS 1", 0},
        {5637, 5632, kEthernet, "", "DNS 2", 0},
        {5638, 5632, kEthernet, "", "Удаленный IP", 0},
        {5889, 5888, kEthernet, "", "Период тестирования"},
        {6146,
         6144,
         kPstnLine,
         "1",
         "Протокол обмена",
         1,
         {{"Протокол Дорен", "1"}, {"Протокол CONTACT ID", "2"}}},
        {6145, 6144, kPstnLine, "0", "Номер объекта"},
        {6147,
         6144,
         kPstnLine,
         "1",
         "Скорость",
         1,
         {{"50 мс / 50 мс", "50"}, {"70 мс / 70 мс", "70"}, {"100 мс / 100 мс", "100"}}},
        {6401, 6400, kPstnLine, "", "Телефон 1"},
        {6402, 6400, kPstnLine, "", "Телефон 2"},
        {6403, 6400, kPstnLine, "", "Телефон 3", 0},
        {6404, 6400, kPstnLine, "", "Телефон 4", 0},
        {6657, 6656, 149, "7", "Протокол", 1, {{"v32", "7"}, {"v110", "8"}}},
    };
    return table;
}

ParameterTable EthernetModule() {
    constexpr int kCommand = 53;
    ParameterTable table;
    table.groups = {{256, "Общие настройки"},
                    {512, "Параметры соединения"},
                    {768, "Параметры протокола TCP/IP"},
                    {1024, "Тестирование"}};
    table.parameters = {
        {257, 256, kCommand, "", "Доставлять события", 1, {{"Нет", "0"}, {"Да", "1"}}},
        {513, 512, kCommand, "", "IP адрес 1"},
        {514, 512, kCommand, "", "IP адрес 2"},
        {515, 512, kCommand, "", "Порт (начало диапазона)"},
        {516, 512, kCommand, "", "Порт (окончание диапазона)"},
        {769, 768, kCommand, "", "IP адрес"},
        {770, 768, kCommand, "", "Маска"},
        {771, 768, kCommand, "", "IP адрес шлюза"},
        {1025, 1024, kCommand, "25", "Период, сек."},
    };
    return table;
}

ParameterTable RadioConverter() {
    ParameterTable table;
    table.groups = {{256, "Общие настройки"}, {512, "Управление"}};
    table.parameters = {{257, 256, kNoCommand, "", "Список разделов"}};
    // Five control rows, 513 to 517, each with no name and a default of the one-piece list 0;.
    for (int i = 0; i < 5; ++i) {
        table.parameters.push_back({513 + i, 512, kNoCommand, "0;", ""});
    }
    return table;
}

ParameterTable RadioModule() {
    constexpr int kCommand = 157;
    ParameterTable table;
    table.groups = {{5632, "Параметры Стрелец"}};
    table.parameters = {{5633, 5632, kCommand, "", "Разделы стрелец(локальные)"},
                        {5634, 5632, kCommand, "", "Разделы стрелец(глобальные)"}};
    return table;
}

ParameterTable PhoneModule() {
    constexpr int kCommand = 23;
    ParameterTable table;
    table.groups = {{256, "Общие настройки"}, {512, "Параметры соединения"}};
    table.parameters = {
        {257,
         256,
         kCommand,
         "",
         "Доставлять события",
         1,
         {{"Нет", "0"}, {"Да", "1"}, {"Да (протокол CONTACT ID)", "2"}}},
        {258, 256, kCommand, "0", "Номер объекта"},
        {513, 512, kCommand, "1", "Скорость", 1, {{"1", "1"}, {"2", "2"}, {"3", "3"}}},
        {514, 512, kCommand, "", "Телефон 1"},
        {515, 512, kCommand, "", "Телефон 2"},
    };
    return table;
}

ParameterTable ControlBus() {
    ParameterTable table;
    table.groups = {{256, "Общие настройки"}};
    table.parameters = {{257, 256, kNoCommand, "", "Список индексов"}};
    return table;
}

// A row of the type table; parameters is a function, so each caller gets its own freshly built
// table.
struct ModuleModel {
    std::string_view typeId;
    ParameterTable (*parameters)();
    std::vector<CommandCode> commands;
};

const ModuleModel* FindModuleModel(std::string_view typeId) {
    // The table is built once, on the first lookup; a type listed twice would resolve to its first
    // row.
    static const ModuleModel kModels[] = {
        {"EXT.LN.01", LanModule, {{153, 2}, {154, 1}, {155, 2}, {156, 1}}},
        {"EXT.ETHERNET", EthernetModule, {{53, 2}, {54, 1}}},
        {"EXT.RIROVID", RadioConverter, {}},
        {"EXT.VR.01", RadioModule, {{157, 2}, {158, 1}}},
        {"EXT.PX", PhoneModule, {{23, 2}, {24, 1}}},
        {"BUS.CONTROL", ControlBus, {}},
    };
    return FindModel(std::span<const ModuleModel>(kModels), typeId);
}

}  // namespace

ParameterTable MakeModuleParameters(std::string_view typeId) {
    const ModuleModel* model = FindModuleModel(typeId);
    // An unknown type gives a default-constructed table.
    return model != nullptr ? model->parameters() : ParameterTable{};
}

std::vector<CommandCode> ModuleCommandTable(std::string_view typeId) {
    const ModuleModel* model = FindModuleModel(typeId);
    // Returns a copy of the listed commands, empty for an unknown type or for one listed with
    // none.
    return model != nullptr ? model->commands : std::vector<CommandCode>{};
}

}  // namespace panel
