// The second generation (SPI.Irvak.W6.01, SPI.Irvak.R3.03, SPI.Irvak.R6.03: command set 141 to
// 156) and the first generation (SPI.Irvak.R6, .R6.02, .R3.02, .R6CDMA, .R6CDMA.02: command
// set 13 to 38) of the R6 transmitters.
#include "transmitter/devices/TransmitterTables.h"

using BlockCodecs::BlockLayout;

namespace {

// Added after the common groups 256 to 5120. The ids 6400 and 6656 share one caption, so only the
// group id tells their rows apart.
constexpr GroupSpec kGeneration2Groups[] = {
    {5376, "Параметры подключения"}, {5632, "Параметры адаптера"},   {5888, "Тестирование"},
    {6144, "Общие настройки"},       {6400, "Параметры соединения"}, {6656, "Параметры соединения"},
};

// Labels and values pair by position. Picking "Протокол CONTACT ID" at index 1 stores "2".
constexpr std::string_view kExchangeProtocolLabels[] = {"Протокол Дорен", "Протокол CONTACT ID"};
constexpr std::string_view kExchangeProtocolValues[] = {"1", "2"};
const ChoiceList kExchangeProtocolChoices{kExchangeProtocolLabels, kExchangeProtocolValues};
// Index 2, "100 мс / 100 мс", stores "100". The default "1" in the tail matches no entry here.
constexpr std::string_view kLineSpeedLabels[] = {"50 мс / 50 мс", "70 мс / 70 мс",
                                                 "100 мс / 100 мс"};
constexpr std::string_view kLineSpeedValues[] = {"50", "70", "100"};
const ChoiceList kLineSpeedChoices{kLineSpeedLabels, kLineSpeedValues};

// Rows are added in array order. Unlike the command-set-13 head, the four connection rows on 145
// come before 513 and 514. Row 257 has command -1, so no block list entry writes it. Row 513 has
// group -1, so it is in no group.
const ParameterSpec kGeneration2Head[] = {
    {257, 256, "Активные каналы", -1},
    {515, 512, "Подключение 1", 145},
    {516, 512, "Подключение 2", 145},
    {517, 512, "Подключение 3", 145},
    {518, 512, "Подключение 4", 145},
    {513, -1, "Период контроля GPRS1", 145, "0", &kGprsPeriodChoices},
    {514, 512, "Контроль подавления", 145, "0", &kOnOffChoices},
};
// Rows 4353 and 4354 sit in group 4352, which is captioned "Контроль соединения" for this
// generation. Both are written by block 145, and the period defaults to "25".
const ParameterSpec kGeneration2ConnectionTest[] = {
    {4353, 4352, "Период, сек.", 145, "25"},
    {4354, 4352, "Контроль подавления", 145, "0", &kOnOffChoices},
};
// The line speed's default "1" is none of its choices: the PSTN-line block carries 1 until the
// user picks a speed.
const ParameterSpec kGeneration2Tail[] = {
    {5889, 5888, "Период тестирования", 153},
    {5378, 5376, "Подключение 1", 153},
    {5379, 5376, "Подключение 2", 153},
    {5380, 5376, "Подключение 3", 153},
    {5381, 5376, "Подключение 4", 153},
    {5633, 5632, "Локальный IP", 153},
    {5634, 5632, "Маска", 153},
    {5635, 5632, "Шлюз", 153},
    {5636, 5632, "DNS 1", 153, "", nullptr, 0},
    {5637, 5632, "DNS 2", 153, "", nullptr, 0},
    {5638, 5632, "Удаленный IP", 153, "", nullptr, 0},
    {6146, 6144, "Протокол обмена", 155, "1", &kExchangeProtocolChoices},
    {6145, 6144, "Номер объекта", 155, "0"},
    {6147, 6144, "Скорость", 155, "1", &kLineSpeedChoices},
    {6401, 6400, "Телефон 1", 155},
    {6402, 6400, "Телефон 2", 155},
    {6403, 6400, "Телефон 3", 155, "", nullptr, 0},
    {6404, 6400, "Телефон 4", 155, "", nullptr, 0},
    {6657, 6656, "Протокол", 149, "7", &kModemProtocolChoices},
};

// The order is: the common groups, then this generation's groups, then every row run in table
// order. The runs are head, channels (145/149/147), DTMF, SIM 143, slot 4097, connection test,
// voice 151 and tail.
void AddGeneration2Parameters(CDevice& device) {
    AddCommonGroups(device, "Контроль соединения");
    AddGroups(device, kGeneration2Groups);
    AddParameters(device,
                  {kGeneration2Head, kChannelRows141, kDtmfRows, kSimRows143, kPasswordSlotRow,
                   kGeneration2ConnectionTest, kVoiceRows151, kGeneration2Tail});
}

// The first generation shares the command-set-13 table, with 4353 defaulting to "25".
void AddGeneration1Parameters(CDevice& device) {
    AddCommandSet13Parameters(device, "25");
}

// Builds every model of the class once, for the static table in GetIrvakR6Models.
std::vector<TransmitterModel> MakeModels() {
    using namespace SpiCodecs;
    // R3.03 and R6.03 use the five command-set-141 blocks with DATA variant 149.
    const std::vector<BlockLayout> gsm03Blocks = CommandSet141Blocks(DataBlock::k149);
    // W6.01 starts from a copy of those five and appends the Ethernet and PSTN-line layouts,
    // giving seven blocks.
    std::vector<BlockLayout> w601Blocks = gsm03Blocks;
    w601Blocks.push_back(GetEthernetLayout(kEthernetChannelBit));
    w601Blocks.push_back(GetPstnLineLayout(kPstnLineChannelBit));
    // The GSM first-generation models use TCP/IP variant 15. The CDMA ones use the variant without
    // suppression.
    const std::vector<BlockLayout> gsmBlocks = CommandSet13Blocks(TcpIpBlock::k15);
    const std::vector<BlockLayout> cdmaBlocks =
        CommandSet13Blocks(TcpIpBlock::k15WithoutSuppression);
    // Takes `blocks` by value and copies it into the model, so models built from one list still
    // own separate vectors.
    auto generation2 = [](std::string_view typeId, std::vector<BlockLayout> blocks,
                          std::span<const CommandTableEntry> commands,
                          std::span<const std::string_view> names) {
        return TransmitterModel{typeId,
                                AddGeneration2Parameters,
                                PasswordBlock::k141,
                                BlockCodecs::kCommandSet141Channels,
                                blocks,
                                commands,
                                names};
    };
    auto generation1 = [](std::string_view typeId, std::vector<BlockLayout> blocks,
                          std::span<const std::string_view> names) {
        return TransmitterModel{typeId,
                                AddGeneration1Parameters,
                                PasswordBlock::k13,
                                BlockCodecs::kCommandSet13Channels,
                                blocks,
                                kCommandSet13Commands,
                                names};
    };
    // FindTransmitterModel matches by type id and returns the first match, so this order matters
    // only if a type id were repeated.
    return {
        generation2("SPI.Irvak.W6.01", w601Blocks, kW601Commands, kPartitionNames),
        generation2("SPI.Irvak.R3.03", gsm03Blocks, kGsm03Commands, kR303Names),
        generation2("SPI.Irvak.R6.03", gsm03Blocks, kGsm03Commands, kR603Names),
        generation1("SPI.Irvak.R6", gsmBlocks, kR6Names),
        generation1("SPI.Irvak.R6.02", gsmBlocks, kR6Names),
        generation1("SPI.Irvak.R3.02", gsmBlocks, kR302Names),
        generation1("SPI.Irvak.R6CDMA", cdmaBlocks, kPartitionNames),
        generation1("SPI.Irvak.R6CDMA.02", cdmaBlocks, kR6Names),
    };
}

}  // namespace

// The static vector is built on the first call and lives for the rest of the program. This matters
// because CTransmitterDevice keeps a reference to one of its entries.
std::span<const TransmitterModel> GetIrvakR6Models() {
    static const std::vector<TransmitterModel> models = MakeModels();
    return models;
}
