// The PV series: SPI.PV.02 (command set 141 to 162) and SPI.PV.01 (command set 13 to 58), with
// a serial interface to a local device and connection times; PV-02 also relays a transit
// connection.
#include "transmitter/devices/TransmitterTables.h"

using BlockCodecs::BlockLayout;

namespace {

// Group headers by key; 5376 holds the serial interface rows of kPvTail.
constexpr GroupSpec kPvGroups[] = {{5376, "Параметры интерфейса"}};
constexpr GroupSpec kPv02Groups[] = {
    {5632, "Настройки соединения"},
    {5888, "Настройки соединения"},
    {6144, "Параметры соединения"},
};

// Each label sits at the same index as its value.
constexpr std::string_view kParityLabels[] = {"Нет", "Нечет", "Чет"};
constexpr std::string_view kParityValues[] = {"0", "1", "2"};
const ChoiceList kParityChoices{kParityLabels, kParityValues};
constexpr std::string_view kStopBitsLabels[] = {"1", "2"};
constexpr std::string_view kStopBitsValues[] = {"0", "2"};
const ChoiceList kStopBitsChoices{kStopBitsLabels, kStopBitsValues};

// Each row: parameter, group, label, the write code of the block that carries it (-1 for 257),
// then an optional default and choice list.
const ParameterSpec kPv02Head[] = {
    {257, 256, "Активные каналы", -1},
    {514, 512, "Подключение 1", 145},
    {515, 512, "Подключение 2", 145},
    {516, 512, "Подключение 3", 145},
    {517, 512, "Подключение 4", 145},
    {513, -1, "Период контроля GPRS1", 145, "0", &kGprsPeriodChoices},
};
// PV-01 carries the two addresses and the port range of block 15 in place of the four connections
// of 145.
const ParameterSpec kPv01Head[] = {
    {257, 256, "Активные каналы", -1},
    {513, 512, "IP адрес 1", 15},
    {514, 512, "IP адрес 2", 15},
    {515, 512, "Порт (начало диапазона)", 15},
    {516, 512, "Порт (окончание диапазона)", 15},
};

// The PV series has SIM fields without PINs.
std::span<const ParameterSpec> PvSimRows() {
    // A span over the first four rows of kSimRows25, not a copy.
    return kSimRows25.first(4);
}
// The test period sits in block 145 on PV-02 and block 15 on PV-01, both defaulting to 25 seconds.
const ParameterSpec kPv02TestPeriod[] = {{4353, 4352, "Период, сек.", 145, "25"}};
const ParameterSpec kPv01TestPeriod[] = {{4353, 4352, "Период, сек.", 15, "25"}};
// Then both models: the serial interface and the connection times.
const ParameterSpec kPvTail[] = {
    {5378, 5376, "Скорость", 55, "9600", &kSerialSpeedChoices},
    {5379, 5376, "Биты данных", 55, "8", &kDataBitsChoices},
    {5380, 5376, "Четность", 55, "0", &kParityChoices},
    {5381, 5376, "Стоповые биты", 55, "0", &kStopBitsChoices},
    {4099, 4096, "Тип соединения", 57, "3"},
    {4100, 4096, "Количество попыток", 57, "3"},
    {4101, 4096, "Время между попытками, сек", 57, "60"},
    {4102, 4096, "Время удержания, сек", 57, "300"},
    {4103, 4096, "Период установки, мин", 57, "60"},
};
// Only PV-02 relays the transit connection of block 161; its modem protocol 6145 travels in block
// 149.
const ParameterSpec kPv02Transit[] = {
    {5633, 5632, "Подключение 1", 161},
    {5634, 5632, "Подключение 2", 161},
    {5889, 5888, "Период установки соединения, мин", 161, "60"},
    {6145, 6144, "Протокол", 149, "7", &kModemProtocolChoices},
};

// The password code carries 0, each write code 2, and the read code that follows it 1.
constexpr CommandTableEntry kPv02Commands[] = {
    {141, 0}, {145, 2}, {146, 1}, {149, 2}, {150, 1}, {147, 2}, {148, 1}, {161, 2}, {162, 1},
};
constexpr CommandTableEntry kPv01Commands[] = {
    {13, 0}, {15, 2}, {16, 1}, {17, 2}, {18, 1}, {19, 2},
    {20, 1}, {55, 2}, {56, 1}, {57, 2}, {58, 1},
};

void AddPv02Parameters(CDevice& device) {
    AddCommonGroups(device, "Тестирование");
    AddGroups(device, kPvGroups);
    AddGroups(device, kPv02Groups);
    AddParameters(device, {kPv02Head, kChannelRows141, kDtmfRows, PvSimRows(), kPasswordSlotRow,
                           kPv02TestPeriod, kVoiceRows37, kPvTail, kPv02Transit});
}

void AddPv01Parameters(CDevice& device) {
    AddCommonGroups(device, "Тестирование");
    AddGroups(device, kPvGroups);
    AddParameters(device, {kPv01Head, kChannelRows13, kDtmfRows, PvSimRows(), kPasswordSlotRow,
                           kPv01TestPeriod, kVoiceRows37, kPvTail});
}

std::vector<TransmitterModel> MakeModels() {
    using namespace SpiCodecs;
    // The SIM, serial and connection-time layouts are copied once and shared by both models.
    const BlockLayout sim = GetLayout(SimBlock::k25Pv);
    const BlockLayout serial = GetPvInterfaceLayout();
    const BlockLayout times = GetConnectionTimesLayout();
    // Each model gives its name, parameter builder, password block, channel set, block layouts,
    // command table and names in that order; PV-01 uses the 15 TCP/IP layout without the
    // suppression byte.
    return {
        {"SPI.PV.02",
         AddPv02Parameters,
         PasswordBlock::k141,
         BlockCodecs::kPv02Channels,
         {sim, serial, times, GetLayout(TcpIpBlock::k145Pv), GetLayout(SmsBlock::k147),
          GetLayout(DataBlock::k149Pv), GetTransitLayout()},
         kPv02Commands,
         kPvNames},
        {"SPI.PV.01",
         AddPv01Parameters,
         PasswordBlock::k13,
         BlockCodecs::kPv01Channels,
         {GetLayout(TcpIpBlock::k15WithoutSuppression), GetLayout(DataBlock::k17),
          GetLayout(SmsBlock::k19), sim, serial, times},
         kPv01Commands,
         kPvNames},
    };
}

}  // namespace

std::span<const TransmitterModel> GetBur1Models() {
    // Built on the first call and kept for the program's life, so the returned span stays valid.
    static const std::vector<TransmitterModel> models = MakeModels();
    return models;
}
