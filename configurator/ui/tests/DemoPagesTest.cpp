// The pages of the demo of `scripts/run.sh --demo` after "Прочитать базу" through the real
// window: each shows what the demo's devices hold (scripts/demo/transmitter-*.ini), as the block
// layouts and the pages of the device classes say, and the demo's store held the same values.
#include <QTabWidget>
#include <QTreeWidget>
#include <map>
#include <string>
#include <tuple>

#include "DemoTest.h"
#include "ShownLines.h"
#include "base/CodeTables.h"
#include "ui/DeviceMenu.h"

namespace {

using uitest::DemoTest;
using uitest::ExpectAllOk;
using uitest::Find;

// Expects every line of `expected` among the lines a page shows.
void ExpectShown(const QStringList& shown, const QStringList& expected, const std::string& where) {
    for (const QString& line : expected) {
        EXPECT_TRUE(shown.contains(line))
            << where << ": no line \"" << line.toStdString() << "\" in\n"
            << shown.join("\n").toStdString();
    }
}

// What the demo transmitter 1234 and its devices hold (scripts/demo/transmitter-1234.ini), as
// the pages show it.
struct ShownTab {
    int kind;
    int32_t address;
    const char* tab;
    QStringList lines;
};

const ShownTab kDemoTabs[] = {
    // The transmitter: the SIM cards' PINs.
    {kDeviceKindSpi, 0, "Дополнительно", {"1234", "4321"}},
    // The bus: output "D" of the master panel (its device record names its type) has index 1.
    {kDeviceKindBus, 0, "Общие параметры", {"1 | PKP.Irvak.R6 | D | 1"}},
    // The partition: 3 attempts, exit delay 30 s, loop 1 controlled, electronic keys; the RS 485
    // event, lamp acknowledgement and sound on; three keys.
    {kDeviceKindPar,
     1,
     "Конфигурация",
     {"3", "30", "Контролировать", "Электронный ключ", "[ ] Инверсия скрытого выключателя",
      "[x] Формировать событие 'Авария интерфейса RS 485'", "[x] Квитирование на лампу 'Режим'",
      "[x] Звуковое оповещения при постановке/снятии"}},
    {kDeviceKindPar,
     1,
     "База электронных ключей раздела",
     {"1 | 32000012A4F1C301 | ", "2 | FB000012A4F2D701 | ", "3 | 770000009B3E5101 | ", "4 |  | "}},
    // The master panel: loops from number 1, delay 10 s.
    {kDeviceKindPkp,
     1,
     "Конфигурация",
     {"1 | Охранный |  | Задержка", "2 | Охранный |  | ", "3 | Охранный |  | Автовзятие",
      "4 | Охранный |  | Круглосуточный", "5 | Пожарный | Дымовой, без перезапроса | ",
      "6 | Пожарный | Тепловой | ", "7 | Охранный |  | 65 мс, Тихая тревога", "8 | Охранный |  | ",
      "10", "1"}},
    {kDeviceKindPkp,
     1,
     "Контроль питания",
     {"[x] Контроль наличия основного питания (220В)",
      "[x] Контроль наличия резервного питания (АКБ)", "[x] Контроль напряжения на АКБ"}},
    {kDeviceKindPkp,
     1,
     "Выходы управления",
     {"R | Сирена | 5 минут | [x]", "D | Удаленное управление | Постоянно | [ ]",
      "L | Лампа <Режим> | -------- | [ ]"}},
    {kDeviceKindPkp,
     1,
     "Дополнительно",
     {"[x] Контроль тампера", "[x] Формировать событие \"Задержанная тревога\""}},
    // The second panel: loops from number 9, delay 5 s.
    {kDeviceKindPkp,
     2,
     "Конфигурация",
     {"9 | Охранный |  | 65 мс", "10 | Охранный |  | ", "13 | Пожарный | Ручной извещатель | ",
      "14 | Охранный |  | Задержка, Круглосуточный", "5", "9"}},
    {kDeviceKindPkp, 2, "Контроль питания", {"[ ] Контроль напряжения на АКБ"}},
    {kDeviceKindPkp,
     2,
     "Выходы управления",
     {"R | Сирена | 10 минут | [x]", "D | Лампа <Неисправность> | -------- | [ ]"}},
    {kDeviceKindPkp, 2, "Дополнительно", {"[ ] Формировать событие \"Задержанная тревога\""}},
    // The Ethernet module.
    {kDeviceKindExt,
     5,
     "Оповещение",
     {"Доставлять события | Да", "IP адрес 1 | 195.98.64.10", "IP адрес 2 | 195.98.64.11",
      "Порт (начало диапазона) | 5000", "Порт (окончание диапазона) | 5003",
      "IP адрес | 192.168.1.50", "Маска | 255.255.255.0", "IP адрес шлюза | 192.168.1.1",
      "Период, сек. | 60"}},
};

// The transmitter's notification channels: whether each is on, and its settings in the grid.
const struct {
    const char* channel;
    bool on;
    QStringList lines;
} kDemoChannels[] = {
    {"TCP/IP - GPRS",
     true,
     {"IP адрес 1 | 195.98.64.10", "IP адрес 2 | 195.98.64.11", "Порт (начало диапазона) | 5000",
      "Порт (окончание диапазона) | 5003", "Контроль подавления | Включен", "Логин | mts",
      "Пароль | mts", "Точка доступа | internet.mts.ru", "Логин | beeline", "Пароль | beeline",
      "Точка доступа | internet.beeline.ru", "Период, сек. | 60"}},
    {"DATA",
     false,
     {"Телефон 1 | +74957771122", "Телефон 2 | +74957771123", "Телефон 1 | +74959990011"}},
    {"SMS", true, {"Телефон 1 | +79161234567", "Телефон 1 | +79031234567"}},
    {"VOICE",
     true,
     {"Телефон 1 | +74951112233", "Телефон 2 | +74951112234", "Телефон 1 | +79265556677",
      "Период, мин. | 30"}},
};

// The demo's store holds what its devices hold: reading the base changes no value, on every
// transmitter and over both channels.
class DemoStoreTest : public uitest::DemoEveryTransmitterTest {};

TEST_P(DemoStoreTest, ReadingTheBaseChangesNoValue) {
    const auto [transmitter, channel] = GetParam();
    const int32_t id = transmitter.deviceId;
    ASSERT_NE(TransmitterItem(id), nullptr);
    ASSERT_TRUE(UseChannel(channel));
    const std::map<std::string, std::string> stored = DemoParameters(id);
    ExpectAllOk(RunJob(TransmitterItem(id), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem(id)), transmitter.tree);
    EXPECT_EQ(DemoParameters(id), stored);
}

INSTANTIATE_TEST_SUITE_P(EveryTransmitterOverBothChannels, DemoStoreTest,
                         DemoStoreTest::EveryTransmitterOverBothChannels(), DemoStoreTest::Name);

TEST_F(DemoTest, AfterReadingTheBaseEveryPageShowsWhatTheDemoDevicesHold) {
    ASSERT_NE(TransmitterItem(), nullptr);
    ExpectAllOk(RunJob(TransmitterItem(), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem()), kDemoTree);

    QTabWidget* tabs = ShowPages(TransmitterItem());
    ASSERT_NE(tabs, nullptr);
    ShownOnTab(tabs, "Оповещение");
    auto* channels = Find<QTreeWidget>(tabs, "id1004");
    ASSERT_NE(channels, nullptr);
    for (const auto& expected : kDemoChannels) {
        const QList<QTreeWidgetItem*> found =
            channels->findItems(expected.channel, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << expected.channel;
        EXPECT_EQ(found.front()->checkState(0), expected.on ? Qt::Checked : Qt::Unchecked)
            << expected.channel;
        QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                          channels->visualItemRect(found.front()).center());
        QApplication::processEvents();
        ExpectShown(uitest::ShownLines(tabs->currentWidget()), expected.lines, expected.channel);
    }
    for (const ShownTab& expected : kDemoTabs) {
        QTreeWidgetItem* item = expected.kind == kDeviceKindSpi
                                    ? TransmitterItem()
                                    : ItemOfDevice(expected.kind, expected.address);
        ASSERT_NE(item, nullptr);
        ExpectShown(ShownOnTab(ShowPages(item), expected.tab), expected.lines,
                    std::to_string(expected.kind) + " " + std::to_string(expected.address) + " " +
                        expected.tab);
    }
}

}  // namespace
