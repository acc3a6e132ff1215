// The pages of the demo of `scripts/run.sh --demo` after "Прочитать базу" through the real
// window: each shows what the demo's devices hold (scripts/demo/transmitter-*.ini), as the block
// layouts and the pages of the device classes say, and the demo's store held the same values.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DemoTest.h"
#include "base/CodeTables.h"
#include "ui/DeviceMenu.h"

namespace {

using uitest::DemoTest;
using uitest::ExpectAllOk;

// What the demo transmitter 1234 and its devices hold (scripts/demo/transmitter-1234.ini), as
// the pages show it.
const std::vector<uitest::DemoPage> kDemoPages = {
    // The transmitter's notification channels: whether each is on, and its settings.
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "TCP/IP - GPRS",
     {"[x] TCP/IP - GPRS", "[ ] DATA", "[x] SMS", "[x] VOICE", "IP адрес 1 | 195.98.64.10",
      "IP адрес 2 | 195.98.64.11", "Порт (начало диапазона) | 5000",
      "Порт (окончание диапазона) | 5003", "Контроль подавления | Включен", "Логин | mts",
      "Пароль | mts", "Точка доступа | internet.mts.ru", "Логин | beeline", "Пароль | beeline",
      "Точка доступа | internet.beeline.ru", "Период, сек. | 60"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "DATA",
     {"Телефон 1 | +74957771122", "Телефон 2 | +74957771123", "Телефон 1 | +74959990011"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "SMS",
     {"Телефон 1 | +79161234567", "Телефон 1 | +79031234567"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "VOICE",
     {"Телефон 1 | +74951112233", "Телефон 2 | +74951112234", "Телефон 1 | +79265556677",
      "Период, мин. | 30"}},
    // The transmitter: the SIM cards' PINs.
    {kDeviceKindSpi, 0, "Дополнительно", nullptr, {"1234", "4321"}},
    // The bus: output "D" of the master panel (its device record names its type) has index 1.
    {kDeviceKindBus, 0, "Общие параметры", nullptr, {"1 | PKP.Irvak.R6 | D | 1"}},
    // The partition: 3 attempts, exit delay 30 s, loop 1 controlled, electronic keys; the RS 485
    // event, lamp acknowledgement and sound on; three keys.
    {kDeviceKindPar,
     1,
     "Конфигурация",
     nullptr,
     {"3", "30", "Контролировать", "Электронный ключ", "[ ] Инверсия скрытого выключателя",
      "[x] Формировать событие 'Авария интерфейса RS 485'", "[x] Квитирование на лампу 'Режим'",
      "[x] Звуковое оповещения при постановке/снятии"}},
    {kDeviceKindPar,
     1,
     "База электронных ключей раздела",
     nullptr,
     {"1 | 32000012A4F1C301 | Иванов И. И.", "2 | FB000012A4F2D701 | Петров П. П.",
      "3 | 770000009B3E5101 | Охрана", "4 |  | "}},
    // The master panel: loops from number 1, delay 10 s.
    {kDeviceKindPkp,
     1,
     "Конфигурация",
     nullptr,
     {"1 | Охранный |  | Задержка", "2 | Охранный |  | ", "3 | Охранный |  | Автовзятие",
      "4 | Охранный |  | Круглосуточный", "5 | Пожарный | Дымовой, без перезапроса | ",
      "6 | Пожарный | Тепловой | ", "7 | Охранный |  | 65 мс, Тихая тревога", "8 | Охранный |  | ",
      "10", "1"}},
    {kDeviceKindPkp,
     1,
     "Контроль питания",
     nullptr,
     {"[x] Контроль наличия основного питания (220В)",
      "[x] Контроль наличия резервного питания (АКБ)", "[x] Контроль напряжения на АКБ"}},
    {kDeviceKindPkp,
     1,
     "Выходы управления",
     nullptr,
     {"R | Сирена | 5 минут | [x]", "D | Удаленное управление | Постоянно | [ ]",
      "L | Лампа <Режим> | -------- | [ ]"}},
    {kDeviceKindPkp,
     1,
     "Дополнительно",
     nullptr,
     {"[x] Контроль тампера", "[x] Формировать событие \"Задержанная тревога\""}},
    // The second panel: loops from number 9, delay 5 s.
    {kDeviceKindPkp,
     2,
     "Конфигурация",
     nullptr,
     {"9 | Охранный |  | 65 мс", "10 | Охранный |  | ", "13 | Пожарный | Ручной извещатель | ",
      "14 | Охранный |  | Задержка, Круглосуточный", "5", "9"}},
    {kDeviceKindPkp, 2, "Контроль питания", nullptr, {"[ ] Контроль напряжения на АКБ"}},
    {kDeviceKindPkp,
     2,
     "Выходы управления",
     nullptr,
     {"R | Сирена | 10 минут | [x]", "D | Лампа <Неисправность> | -------- | [ ]"}},
    {kDeviceKindPkp,
     2,
     "Дополнительно",
     nullptr,
     {"[ ] Формировать событие \"Задержанная тревога\""}},
    // The Ethernet module.
    {kDeviceKindExt,
     5,
     "Оповещение",
     nullptr,
     {"Доставлять события | Да", "IP адрес 1 | 195.98.64.10", "IP адрес 2 | 195.98.64.11",
      "Порт (начало диапазона) | 5000", "Порт (окончание диапазона) | 5003",
      "IP адрес | 192.168.1.50", "Маска | 255.255.255.0", "IP адрес шлюза | 192.168.1.1",
      "Период, сек. | 60"}},
};

// The demo's store holds what its devices hold: reading the base changes no value, and neither
// does writing it and reading it back, on every transmitter and over both channels.
class DemoStoreTest : public uitest::DemoEveryTransmitterTest {};

TEST_P(DemoStoreTest, ReadingAndWritingTheBaseChangeNoValue) {
    const auto [transmitter, channel] = GetParam();
    const int32_t id = transmitter.deviceId;
    ASSERT_NE(TransmitterItem(id), nullptr);
    ASSERT_TRUE(UseChannel(channel));
    const std::map<std::string, std::string> stored = DemoParameters(id);
    ExpectAllOk(ChooseJob(TransmitterItem(id), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem(id)), transmitter.tree);
    EXPECT_EQ(DemoParameters(id), stored);
    ExpectAllOk(ChooseJob(TransmitterItem(id), CDeviceMenu::kCmdWriteBase), "Записать базу");
    ExpectAllOk(ChooseJob(TransmitterItem(id), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    EXPECT_EQ(DemoParameters(id), stored) << "what was written reads back as it was";
}

INSTANTIATE_TEST_SUITE_P(EveryTransmitterOverBothChannels, DemoStoreTest,
                         DemoStoreTest::EveryTransmitterOverBothChannels(), DemoStoreTest::Name);

// The demo's settings saved by an editor that puts a UTF-8 byte order mark before "[Main]": the
// program still takes its channel and reads every demo transmitter's base over it.
TEST_F(DemoTest, SettingsSavedWithAByteOrderMarkReadEveryTransmittersBase) {
    const std::string settings = ReadData(CDeviceHelper::kIniFileName);
    const size_t main = settings.find("[Main]");
    ASSERT_NE(main, std::string::npos) << settings;
    WriteData(CDeviceHelper::kIniFileName, "\xEF\xBB\xBF" + settings.substr(main));
    Restart();
    Frame().GetDeviceMenu().SetJobRunner(nullptr);
    for (const uitest::DemoTransmitter& transmitter : uitest::kDemoTransmitters) {
        SCOPED_TRACE(transmitter.deviceId);
        ASSERT_NE(TransmitterItem(transmitter.deviceId), nullptr);
        ExpectAllOk(ChooseJob(TransmitterItem(transmitter.deviceId), CDeviceMenu::kCmdReadBase),
                    "Прочитать базу");
    }
}

TEST_F(DemoTest, AfterReadingTheBaseEveryPageShowsWhatTheDemoDevicesHold) {
    ASSERT_NE(TransmitterItem(), nullptr);
    ExpectAllOk(ChooseJob(TransmitterItem(), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem()), kDemoTree);
    ExpectPagesShow(kDemoDeviceId, kDemoPages);
}

}  // namespace
