// SPI.Irvak.L3.02 (command set 141 to 158 with the serial interface and radio tables) and
// SPI.Irvak.L3 (command set 13 to 38).
#include <string>

#include "common/codecs/RadioTables.h"
#include "transmitter/devices/TransmitterTables.h"

using BlockCodecs::BlockLayout;

namespace {

// Group headers by key; 5632 and 5888 hold the Strelets and Astra table rows.
constexpr GroupSpec kL302Groups[] = {
    {5376, "Параметры интерфейса"},
    {5632, "Параметры Стрелец"},
    {5888, "Параметры Астра"},
    {6144, "Параметры соединения"},
};

// Each label sits at the same index as its value.
constexpr std::string_view kRadioProtocolLabels[] = {"Выключен", "Астра", "Стрелец"};
constexpr std::string_view kRadioProtocolValues[] = {"0", "10", "11"};
const ChoiceList kRadioProtocolChoices{kRadioProtocolLabels, kRadioProtocolValues};
constexpr std::string_view kParityLabels[] = {"Нет", "Нечет", "Чет", "Маркер", "Пробел"};
constexpr std::string_view kParityValues[] = {"0", "1", "2", "3", "4"};
const ChoiceList kParityChoices{kParityLabels, kParityValues};
// Unlike the PV lists, L3.02 offers 1.5 stop bits, numbered 1.
constexpr std::string_view kStopBitsLabels[] = {"1", "1.5", "2"};
constexpr std::string_view kStopBitsValues[] = {"0", "1", "2"};
const ChoiceList kStopBitsChoices{kStopBitsLabels, kStopBitsValues};

// The test period 4353 and suppression control 4354 travel in block 145 with the four connections
// 515 to 518.
const ParameterSpec kL302Head[] = {
    {257, 256, "Активные каналы", -1},
    {515, 512, "Подключение 1", 145},
    {516, 512, "Подключение 2", 145},
    {517, 512, "Подключение 3", 145},
    {518, 512, "Подключение 4", 145},
    {4354, 4352, "Контроль подавления", 145, "0", &kOnOffChoices},
    {4353, 4352, "Период, сек.", 145, "25"},
    {513, -1, "Период контроля GPRS1", 145, "0", &kGprsPeriodChoices},
    {514, 512, "Контроль подавления", 145, "0", &kOnOffChoices},
};
const ParameterSpec kL302Interface[] = {
    {5377, 5376, "Протокол", 157, "0", &kRadioProtocolChoices},
    {5378, 5376, "Скорость", 157, "9600", &kSerialSpeedChoices},
    {5379, 5376, "Биты данных", 157, "8", &kDataBitsChoices},
    {5380, 5376, "Четность", 157, "0", &kParityChoices},
    {5381, 5376, "Стоповые биты", 157, "0", &kStopBitsChoices},
    {5382, 5376, "Таймаут приема/передачи, мс", 157, "300"},
    {5633, 5632, "Разделы стрелец(локальные)", 157},
    {5634, 5632, "Разделы стрелец(глобальные)", 157},
};
// 5889 takes its default from DefaultAstraTable().
const ParameterSpec kL302Tail[] = {
    {6145, 6144, "Протокол", 149, "7", &kModemProtocolChoices},
};

// The default Astra table: row i (0 to 191) is sensor i + 5, partition 1, radio receiver 1,
// each item followed by a comma.
std::string DefaultAstraTable() {
    std::string table;
    for (int i = 0; i < static_cast<int>(BlockCodecs::kAstraEntries); ++i) {
        // Row 0 gives 16777216 + 65536 + 5 = 16842757 and row 191 gives 16842948; each is written
        // in decimal with a trailing comma, the last one too.
        table += std::to_string((1 << 24) + (1 << 16) + 5 + i);
        table += ',';
    }
    return table;
}

void AddL302Parameters(CDevice& device) {
    AddCommonGroups(device, "Контроль соединения");
    AddGroups(device, kL302Groups);
    // The Astra row is built here because its default text is computed at run time.
    const std::string astra = DefaultAstraTable();
    const ParameterSpec astraRow[] = {
        {BlockCodecs::kAstraTableParameter, 5888, "Разделы Астра(локальные)", 157, astra}};
    // The shared command-set-141 rows, framed by L3.02's own head, interface, Astra and tail rows.
    AddParameters(device, {kL302Head, kChannelRows141, kDtmfRows, kSimRows143, kPasswordSlotRow,
                           kVoiceRows151, kL302Interface, astraRow, kL302Tail});
}

void AddL3Parameters(CDevice& device) {
    // SPI.Irvak.L3 uses the shared command-set-13 parameters.
    AddCommandSet13Parameters(device, "25");
}

std::vector<TransmitterModel> MakeModels() {
    using namespace SpiCodecs;
    // The command-set-141 blocks with the DATA layout that has no modem protocol byte, plus the
    // 157 interface block.
    std::vector<BlockLayout> l302Blocks = CommandSet141Blocks(DataBlock::k149WithoutProtocol);
    l302Blocks.push_back(GetInterfaceLayout());
    // SPI.Irvak.L3 uses the command-set-13 blocks with the 15 TCP/IP layout that keeps the
    // suppression byte.
    return {
        {"SPI.Irvak.L3.02", AddL302Parameters, PasswordBlock::k141,
         BlockCodecs::kCommandSet141Channels, l302Blocks, kL302Commands, kNoNames},
        {"SPI.Irvak.L3", AddL3Parameters, PasswordBlock::k13, BlockCodecs::kCommandSet13Channels,
         CommandSet13Blocks(TcpIpBlock::k15), kCommandSet13Commands, kNoNames},
    };
}

}  // namespace

std::span<const TransmitterModel> GetIrvakL3Models() {
    // Built on the first call and kept, so the returned span stays valid.
    static const std::vector<TransmitterModel> models = MakeModels();
    return models;
}
