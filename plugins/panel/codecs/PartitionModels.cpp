/*
 * Holds the table of partition models keyed by type id and, for each family, derives the parameter
 * table and the command codes the plug-in answers. FindPartitionModel looks a type id up through
 * the shared model lookup, while MakePartitionParameters and PartitionCommandTable switch on the
 * family alone, so two models of one family get the same parameters and commands. Settings go into
 * group 256 under the family's settings command and key entries into group 512 from id 513 under
 * its key command. Only Lmr adds group 768 with the restore time.
 */
#include "panel/codecs/PartitionModels.h"

#include <array>

#include "panel/codecs/ModelLookup.h"

namespace panel {

namespace {

using enum PartitionFamily;

// Stored in a model's fixedExtensionType to mean that byte 19 comes from the host's extension
// modules instead of a fixed value.
constexpr int kAskHost = -1;

// The name tables nest, each adding to the one before, and a model with an empty list has no type
// ids the user may add below it.
const std::vector<std::string_view> kDrvNames = {"PKP.DRV.05.01", "PKP.DRV.05.02"};
const std::vector<std::string_view> kTolbNames = {"PKP.DRV.05.01", "PKP.DRV.05.02", "PKP.TOLB"};
const std::vector<std::string_view> kTolbVNames = {"PKP.DRV.05.01", "PKP.DRV.05.02", "PKP.TOLB",
                                                   "PKP.TOLB.V"};

// Of these fifteen rows, only PAR.Irvak.W6.01 fixes its extension type (1); every other row asks
// the host.
const std::array<PartitionModel, 15> kModels = {{
    {"PAR.Irvak.R6.03", Generation2, kAskHost, kTolbNames},
    {"PAR.Irvak.R3.03", Generation2, kAskHost, {}},
    {"PAR.Irvak.W6.01", Generation2, 1, kTolbNames},
    {"PAR.Irvak.R6", Generation1, kAskHost, kTolbVNames},
    {"PAR.Irvak.R6.02", Generation1, kAskHost, kTolbVNames},
    {"PAR.Irvak.R6CDMA", Generation1, kAskHost, kTolbVNames},
    {"PAR.Irvak.R6CDMA.02", Generation1, kAskHost, kTolbVNames},
    {"PAR.Irvak.R3.02", Generation1, kAskHost, {}},
    {"PAR.Irvak.N3", Generation1, kAskHost, kTolbVNames},
    {"PAR.DRV.05.02", Drv05_02, kAskHost, kDrvNames},
    {"PAR.Irvak.L3.02", L3_02, kAskHost, {}},
    {"PAR.Irvak.L3", L3, kAskHost, {}},
    {"PAR.LMR.01", Lmr, kAskHost, {}},
    {"PAR.PV.01", Bare, kAskHost, {}},
    {"PAR.PV.02", Bare, kAskHost, {}},
}};

// One configuration parameter with the default it starts from; an empty default leaves the value
// empty.
struct Setting {
    int id;
    std::string_view defaultValue;
};

}  // namespace

std::span<const PartitionModel> PartitionModels() {
    return kModels;
}

const PartitionModel* FindPartitionModel(std::string_view typeId) {
    return FindModel(std::span<const PartitionModel>(kModels), typeId);
}

ParameterTable MakePartitionParameters(PartitionFamily family) {
    ParameterTable table;
    // A Bare model gets neither groups nor parameters.
    if (family == Bare) {
        return table;
    }
    std::vector<Setting> settings;
    // These are the defaults of Generation1, Drv05_02, L3 and Lmr: settings under command 11 and
    // 16 key entries under command 5. Generation2 and L3_02 override the commands, and only
    // Generation2 overrides the count.
    int settingsCommand = 11;
    int keysCommand = 5;
    int keys = 16;
    switch (family) {
        case Generation2:
            settings = {{257, "3"}, {258, "0"}, {259, "0"}, {260, "0"}, {261, "1"},
                        {262, "0"}, {263, "1"}, {264, "0"}, {265, "0"}, {266, kBuiltInServiceCode}};
            settingsCommand = 139;
            keysCommand = 129;
            keys = 33;  // 32 entries of the key base and one that no block carries
            break;
        case Generation1:
            settings = {{257, "3"}, {258, ""},  {259, ""},  {260, ""}, {261, ""},
                        {262, "0"}, {263, "1"}, {264, "0"}, {265, "0"}};
            break;
        case Drv05_02:
            settings = {{257, "3"}, {258, ""},  {259, ""},  {260, ""},
                        {261, "0"}, {262, "1"}, {263, "0"}, {264, "0"}};
            break;
        case L3:
        // Lmr shares L3's settings and its default commands; it differs only by the restore-time
        // group added below.
        case Lmr:
            settings = {{257, "3"}, {258, ""}, {259, ""}, {260, ""},
                        {261, ""},  {262, ""}, {263, "0"}};
            break;
        case L3_02:
            settings = {{257, "3"}, {258, ""}, {259, ""},  {260, ""},
                        {261, "5"}, {262, ""}, {263, "0"}, {264, "0"}};
            settingsCommand = 139;
            keysCommand = 129;
            break;
        case Bare:
            break;
    }
    table.groups = {{256, "Настройки конфигурации"}, {512, "Ключи доступа"}};
    for (const Setting& setting : settings) {
        // Every setting joins group 256 under the family's settings command; for example,
        // Generation2 yields ids 257 to 266 under command 139.
        table.parameters.push_back(
            {setting.id, 256, settingsCommand, std::string(setting.defaultValue), "", 1, {}});
    }
    for (int i = 0; i < keys; ++i) {
        // Key entries take consecutive ids from 513 with empty values: 513 to 545 for Generation2
        // and 513 to 528 for the other families.
        table.parameters.push_back({513 + i, 512, keysCommand, "", "", 1, {}});
    }
    if (family == Lmr) {
        table.groups.push_back({768, ""});
        // The restore time, id 769, starts at "240" and belongs to command 87.
        table.parameters.push_back({769, 768, 87, "240", "", 1, {}});
    }
    return table;
}

std::vector<CommandCode> PartitionCommandTable(PartitionFamily family) {
    switch (family) {
        case Generation2:
            // The codes come in pairs such as 129/130 and 139/140, the lower code listed with 2
            // and the higher with 1.
            return {{129, 2}, {130, 1}, {139, 2}, {140, 1}};
        case Generation1:
        case Drv05_02:
            return {{5, 2}, {6, 1}, {11, 2}, {12, 1}};
        case L3:
            return {{11, 2}, {12, 1}};
        case L3_02:
            return {{139, 2}, {140, 1}};
        case Lmr:
            return {{87, 2}, {88, 1}};
        case Bare:
            // Bare leaves the switch and gets the empty list below.
            break;
    }
    return {};
}

int ExtensionTypeOfModel(int modelNumber) {
    // Any model number other than 1000, 1001 or 1002 gives 0.
    switch (modelNumber) {
        case 1000:
            return 1;
        case 1001:
            return 3;
        case 1002:
            return 2;
        default:
            return 0;
    }
}

}  // namespace panel
