// The pages of the demo transmitter "Склад" (DeviceID 1) and of the devices behind it after
// "Прочитать базу" through the real window: each shows what scripts/demo/transmitter-1.ini holds.
#include <vector>

#include "DemoTest.h"
#include "base/CodeTables.h"
#include "ui/DeviceMenu.h"

namespace {

using uitest::DemoTest;

constexpr int32_t kWarehouse = 1;
static_assert(uitest::kDemoTransmitters[0].deviceId == kWarehouse);

// The "Стрелец" rows stay empty: the interface runs "Астра", so its bytes fill no Стрелец list.
const QString kNoStreletsPartitions = QString(" | ").repeated(16);

// Every device of "Склад" is at address 0.
const std::vector<uitest::DemoPage> kWarehousePages = {
    // Channel bytes: TCP/IP, DATA and SMS on, VOICE off.
    {kDeviceKindSpi,
     0,
     "Оповещение",
     nullptr,
     {"[x] TCP/IP - GPRS", "[x] DATA", "[x] SMS", "[ ] VOICE"}},
    // Connections 1 and 2 (3 and 4 are not shown); the backup network has no login.
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "TCP/IP - GPRS",
     {"Адрес | 212.45.30.17", "Порт (начало диапазона) | 7000", "Порт (окончание диапазона) | 7004",
      "Адрес | 212.45.31.17", "Логин | gdata", "Пароль | gdata", "Точка доступа | internet",
      "Логин | ", "Точка доступа | internet.tele2.ru", "Контроль подавления | Включен",
      "Период, сек. | 120"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "DATA",
     {"Телефон 1 | +74957803311", "Телефон 2 | +74957803312", "Телефон 1 | +78127404455",
      "Телефон 2 | "}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "SMS",
     {"Телефон 1 | +79265550142", "Телефон 1 | +79527770315"}},
    // 2700 seconds.
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "VOICE",
     {"Телефон 1 | +74957803300", "Телефон 2 | +79161002030", "Телефон 1 | +79527770400",
      "Телефон 2 | +79527770401", "Период, мин. | 45"}},
    // The PINs of the SIM cards.
    {kDeviceKindSpi, 0, "Дополнительно", nullptr, {"3790", "5512"}},
    {kDeviceKindSpi,
     0,
     "Интерфейс",
     nullptr,
     {"Протокол | Астра", "Скорость | 4800", "Биты данных | 8", "Четность | Чет",
      "Стоповые биты | 1", "Таймаут приема/передачи, мс | 500"}},
    // Physical address | sensor | partition | radio receiver; an entry 00 00 reads as 0, 0, 0.
    {kDeviceKindSpi,
     0,
     "Конфигурация Астра",
     nullptr,
     {"1 | 1 | 1 | 1", "2 | 2 | 1 | 1", "3 | 3 | 1 | 1", "4 | 4 | 1 | 1", "5 | 5 | 1 | 1",
      "6 | 6 | 1 | 1", "7 | 10 | 2 | 1", "8 | 11 | 2 | 1", "9 | 12 | 2 | 1", "10 | 20 | 3 | 2",
      "11 | 21 | 3 | 2", "12 | 22 | 3 | 2", "13 | 200 | 4 | 2", "14 | 0 | 0 | 0",
      "192 | 0 | 0 | 0"}},
    {kDeviceKindSpi,
     0,
     "Конфигурация Стрелец",
     nullptr,
     {"Раздел Ирвак" + kNoStreletsPartitions, "РР0" + kNoStreletsPartitions}},
    // The partition: exit delay 45 s, hidden switch with inversion, lamp acknowledgement.
    {kDeviceKindPar,
     0,
     "Конфигурация",
     nullptr,
     {"45", "Скрытый выключатель", "[x] Инверсия скрытого выключателя",
      "[x] Квитирование на лампу Режим"}},
    // The panel's inputs from number 1, delay 3 s; the fire input's strategy column is hidden.
    {kDeviceKindPkp,
     0,
     "Конфигурация",
     nullptr,
     {"1 | Охранный ПЦН |  | Задержка", "2 | Охранный ПЦН |  | Круглосуточный, Инверсия",
      "3 | Пожарный ПЦН | Дымовой, без перезапроса | ", "4 | Охранный ПЦН |  | Автовзятие", "3"}},
    // Mains checked by the power block; the battery check is the panel's default, no block
    // of this model carries it.
    {kDeviceKindPkp,
     0,
     "Контроль питания",
     nullptr,
     {"[x] Контроль наличия основного питания (220В)", "[x] Контроль напряжения на АКБ"}},
    {kDeviceKindPkp, 0, "Дополнительно", nullptr, {"[x] Формировать событие Задержанная тревога"}},
};

TEST_F(DemoTest, AfterReadingTheBaseEveryPageShowsWhatTheWarehouseDevicesHold) {
    ASSERT_NE(TransmitterItem(kWarehouse), nullptr);
    uitest::ExpectAllOk(ChooseJob(TransmitterItem(kWarehouse), CDeviceMenu::kCmdReadBase),
                        "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem(kWarehouse)), uitest::kDemoTransmitters[0].tree);
    ExpectPagesShow(kWarehouse, kWarehousePages);
}

}  // namespace
