/*
 * Defines the command, name and parameter-row tables shared by several transmitter models, and
 * exports each as a span over a file-local array. Builds the block lists of both command sets and
 * the whole parameter table of the command-set-13 models. The model files combine these spans with
 * their own rows through AddParameters. They also call AddCommonGroups first, so every table opens
 * with the same groups.
 */
#include "transmitter/devices/TransmitterTables.h"

using BlockCodecs::BlockLayout;

namespace {

// Each write code, marked 2, is followed by the next code, marked 1, which reads the block back.
// The password code is marked 0.
constexpr CommandTableEntry kCommandSet13CommandTable[] = {
    {13, 0}, {15, 2}, {16, 1}, {17, 2}, {18, 1}, {19, 2},
    {20, 1}, {25, 2}, {26, 1}, {37, 2}, {38, 1},
};
// Same shape for command set 141. Codes 149/150 are listed before 147/148.
constexpr CommandTableEntry kGsm03CommandTable[] = {
    {141, 0}, {145, 2}, {146, 1}, {149, 2}, {150, 1}, {147, 2},
    {148, 1}, {143, 2}, {144, 1}, {151, 2}, {152, 1},
};
// Extends the GSM-03 table with 153 to 156, the codes that the W6.01 tail rows are written with.
constexpr CommandTableEntry kW601CommandTable[] = {
    {141, 0}, {145, 2}, {146, 1}, {149, 2}, {150, 1}, {147, 2}, {148, 1}, {143, 2},
    {144, 1}, {151, 2}, {152, 1}, {153, 2}, {154, 1}, {155, 2}, {156, 1},
};
// Extends the GSM-03 table with 157 and 158.
constexpr CommandTableEntry kL302CommandTable[] = {
    {141, 0}, {145, 2}, {146, 1}, {149, 2}, {150, 1}, {147, 2}, {148, 1},
    {143, 2}, {144, 1}, {151, 2}, {152, 1}, {157, 2}, {158, 1},
};

// Each name table lists the type ids a user may add below the transmitter.
constexpr std::string_view kPartitionNameTable[] = {"PAR.DRV.05.01", "PAR.DRV.05.02"};
constexpr std::string_view kR603NameTable[] = {"PAR.DRV.05.01", "PAR.DRV.05.02", "EXT.KA.01",
                                               "EXT.VR.01", "EXT.LN.01"};
constexpr std::string_view kR303NameTable[] = {"EXT.KA.01", "EXT.VR.01", "EXT.LN.01"};
constexpr std::string_view kR6NameTable[] = {"PAR.DRV.05.01", "PAR.DRV.05.02", "EXT.RIROVID",
                                             "EXT.ETHERNET", "EXT.PX"};
constexpr std::string_view kR302NameTable[] = {"EXT.RIROVID", "EXT.ETHERNET", "EXT.PX"};
constexpr std::string_view kPvNameTable[] = {"PAR.DRV.05.01", "PAR.DRV.05.02", "EXT.RIROVID",
                                             "EXT.ETHERNET"};

// Groups 256 to 4096, then 4352 (its caption differs by command set), then 4608 to 5120.
constexpr GroupSpec kGroupsBefore4352[] = {
    {256, "Общие настройки"},
    {512, "Настройки соединения"},
    {768, "Основная сеть"},
    {1024, "Резервная сеть"},
    {1280, "Основная сеть"},
    {1536, "Резервная сеть"},
    {1792, "Основная сеть"},
    {2048, "Резервная сеть"},
    {2816, "Основная сеть"},
    {3072, "Резервная сеть"},
    {3328, "Основная сеть"},
    {3584, "Резервная сеть"},
    {3840, "Дополнительные настройки"},
    {4096, "Параметры соединения"},
};
// Added after group 4352, which AddCommonGroups inserts between these and the earlier groups.
constexpr GroupSpec kGroupsAfter4352[] = {
    {4608, "Тестирование"},
    {4864, "Основная сеть"},
    {5120, "Резервная сеть"},
};

// GPRS texts go through 145, DATA phones through 149 and SMS phones through 147.
constexpr ParameterSpec kChannelRows141Table[] = {
    {769, 768, "Логин", 145},         {770, 768, "Пароль", 145},
    {771, 768, "Точка доступа", 145}, {1025, 1024, "Логин", 145},
    {1026, 1024, "Пароль", 145},      {1027, 1024, "Точка доступа", 145},
    {1281, 1280, "Телефон 1", 149},   {1282, 1280, "Телефон 2", 149},
    {1537, 1536, "Телефон 1", 149},   {1538, 1536, "Телефон 2", 149},
    {1793, 1792, "Телефон 1", 147},   {2049, 2048, "Телефон 1", 147},
};
// The same ids and captions as the 141 run, written by 15, 17 and 19 instead.
constexpr ParameterSpec kChannelRows13Table[] = {
    {769, 768, "Логин", 15},       {770, 768, "Пароль", 15},      {771, 768, "Точка доступа", 15},
    {1025, 1024, "Логин", 15},     {1026, 1024, "Пароль", 15},    {1027, 1024, "Точка доступа", 15},
    {1281, 1280, "Телефон 1", 17}, {1282, 1280, "Телефон 2", 17}, {1537, 1536, "Телефон 1", 17},
    {1538, 1536, "Телефон 2", 17}, {1793, 1792, "Телефон 1", 19}, {2049, 2048, "Телефон 1", 19},
};
// Shared by both command sets: phones of groups 2816 and 3072 use 21, those of 3328 and 3584 use
// 23.
constexpr ParameterSpec kDtmfRowsTable[] = {
    {2817, 2816, "Телефон 1", 21}, {2818, 2816, "Телефон 2", 21}, {3073, 3072, "Телефон 1", 21},
    {3074, 3072, "Телефон 2", 21}, {3329, 3328, "Телефон 1", 23}, {3330, 3328, "Телефон 2", 23},
    {3585, 3584, "Телефон 1", 23}, {3586, 3584, "Телефон 2", 23},
};
// The SIM rows have empty captions. The two SIM runs differ only in their command, 143 or 25.
constexpr ParameterSpec kSimRows143Table[] = {
    {3841, 3840, "", 143}, {3842, 3840, "", 143}, {3843, 3840, "", 143},
    {3844, 3840, "", 143}, {3845, 3840, "", 143}, {3846, 3840, "", 143},
};
constexpr ParameterSpec kSimRows25Table[] = {
    {3841, 3840, "", 25}, {3842, 3840, "", 25}, {3843, 3840, "", 25},
    {3844, 3840, "", 25}, {3845, 3840, "", 25}, {3846, 3840, "", 25},
};
// 4097 once held the connection password, which the program moves into the object's
// "Password"; a new object gets its password from the program's setting, not from here.
constexpr ParameterSpec kPasswordSlotTable[] = {{4097, 4096, "", -1}};
// The period defaults to "5" and offers the test periods, whose labels are their values.
constexpr ParameterSpec kVoiceRows151Table[] = {
    {4609, 4608, "Период, мин.", 151, "5", &kTestPeriodChoices},
    {4865, 4864, "Телефон 1", 151},
    {4866, 4864, "Телефон 2", 151},
    {5121, 5120, "Телефон 1", 151},
    {5122, 5120, "Телефон 2", 151},
};
// Identical to the 151 run except that block 37 carries the rows.
constexpr ParameterSpec kVoiceRows37Table[] = {
    {4609, 4608, "Период, мин.", 37, "5", &kTestPeriodChoices},
    {4865, 4864, "Телефон 1", 37},
    {4866, 4864, "Телефон 2", 37},
    {5121, 5120, "Телефон 1", 37},
    {5122, 5120, "Телефон 2", 37},
};

// Row 257 has command -1, so no block list entry writes it. Row 517 has group -1, so it is in no
// group.
constexpr ParameterSpec kCommandSet13Head[] = {
    {257, 256, "Активные каналы", -1},
    {513, 512, "IP адрес 1", 15},
    {514, 512, "IP адрес 2", 15},
    {515, 512, "Порт (начало диапазона)", 15},
    {516, 512, "Порт (окончание диапазона)", 15},
    {517, -1, "Период контроля GPRS1", 15, "0", &kGprsPeriodChoices},
    {518, 512, "Контроль подавления", 15, "0", &kOnOffChoices},
};

}  // namespace

// The spans view arrays with static storage, so they stay valid for the whole program.
const std::span<const CommandTableEntry> kCommandSet13Commands = kCommandSet13CommandTable;
const std::span<const CommandTableEntry> kGsm03Commands = kGsm03CommandTable;
const std::span<const CommandTableEntry> kW601Commands = kW601CommandTable;
const std::span<const CommandTableEntry> kL302Commands = kL302CommandTable;

// A default-constructed span: a model using it has no type ids to offer below it.
const std::span<const std::string_view> kNoNames;
const std::span<const std::string_view> kPartitionNames = kPartitionNameTable;
const std::span<const std::string_view> kR603Names = kR603NameTable;
const std::span<const std::string_view> kR303Names = kR303NameTable;
const std::span<const std::string_view> kR6Names = kR6NameTable;
const std::span<const std::string_view> kR302Names = kR302NameTable;
const std::span<const std::string_view> kPvNames = kPvNameTable;

const std::span<const ParameterSpec> kChannelRows141 = kChannelRows141Table;
const std::span<const ParameterSpec> kChannelRows13 = kChannelRows13Table;
const std::span<const ParameterSpec> kDtmfRows = kDtmfRowsTable;
const std::span<const ParameterSpec> kSimRows143 = kSimRows143Table;
const std::span<const ParameterSpec> kSimRows25 = kSimRows25Table;
const std::span<const ParameterSpec> kPasswordSlotRow = kPasswordSlotTable;
const std::span<const ParameterSpec> kVoiceRows151 = kVoiceRows151Table;
const std::span<const ParameterSpec> kVoiceRows37 = kVoiceRows37Table;

// Three calls keep 4352 between 4096 and 4608, since only its caption varies.
void AddCommonGroups(CDevice& device, std::string_view connectionTestCaption) {
    AddGroups(device, kGroupsBefore4352);
    const GroupSpec connectionTest[] = {{4352, connectionTestCaption}};
    AddGroups(device, connectionTest);
    AddGroups(device, kGroupsAfter4352);
}

// Returns five layouts in the order SIM, TCP/IP, SMS, DATA, VOICE. Only the DATA block varies by
// model.
std::vector<BlockLayout> CommandSet141Blocks(SpiCodecs::DataBlock data) {
    using namespace SpiCodecs;
    return {GetLayout(SimBlock::k143), GetLayout(TcpIpBlock::k145), GetLayout(SmsBlock::k147),
            GetLayout(data), GetLayout(VoiceBlock::k151)};
}

// Returns seven layouts, with only the TCP/IP block varying. DTMF 21 and 23 come from their own
// getters.
std::vector<BlockLayout> CommandSet13Blocks(SpiCodecs::TcpIpBlock tcpIp) {
    using namespace SpiCodecs;
    return {GetLayout(tcpIp),          GetLayout(DataBlock::k17), GetLayout(SmsBlock::k19),
            GetDtmfGsmLayout(),        GetDtmfPstnLayout(),       GetLayout(SimBlock::k25),
            GetLayout(VoiceBlock::k37)};
}

// Row 4353 is built here because its default differs: N3 and the first-generation R6 models pass
// "25", and LMR-01 passes "0".
void AddCommandSet13Parameters(CDevice& device, std::string_view testPeriod) {
    AddCommonGroups(device, "Тестирование");
    const ParameterSpec testPeriodRow[] = {{4353, 4352, "Период, сек.", 15, testPeriod}};
    // The row order is head, channels, DTMF, SIM 25, slot 4097, test period and voice 37.
    AddParameters(device, {kCommandSet13Head, kChannelRows13, kDtmfRows, kSimRows25,
                           kPasswordSlotRow, testPeriodRow, kVoiceRows37});
}
