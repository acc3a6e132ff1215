// The pages of the demo transmitter "Офис" (DeviceID 3) and of the devices behind it after
// "Прочитать базу" through the real window: each shows what scripts/demo/transmitter-3.ini holds.
#include <vector>

#include "DemoTest.h"
#include "base/CodeTables.h"
#include "ui/DeviceMenu.h"

namespace {

using uitest::DemoTest;
using uitest::ExpectAllOk;

constexpr int32_t kOffice = 3;
static_assert(uitest::kDemoTransmitters[1].deviceId == kOffice);

const std::vector<uitest::DemoPage> kOfficePages = {
    // The transmitter: TCP/IP, DATA and VOICE on, SMS off; the first two of four connections.
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "TCP/IP - GPRS",
     {"[x] TCP/IP - GPRS", "[x] DATA", "[ ] SMS", "[x] VOICE", "Адрес | 91.203.44.17",
      "Адрес | 91.203.44.18", "Порт (начало диапазона) | 7000", "Порт (окончание диапазона) | 7002",
      "Логин | gdata", "Пароль | gdata", "Точка доступа | internet",
      "Точка доступа | internet.tele2.ru", "Период, сек. | 90", "Контроль подавления | Включен"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "DATA",
     {"Протокол | v110", "Телефон 1 | +74732390011", "Телефон 2 | +74732390012",
      "Телефон 1 | +79102390013", "Телефон 2 | +79102390014"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "SMS",
     {"Телефон 1 | +79206541122", "Телефон 1 | +79056541133"}},
    {kDeviceKindSpi,
     0,
     "Оповещение",
     "VOICE",
     {"Телефон 1 | +74732390020", "Телефон 2 | +74732390021", "Телефон 1 | +79102390022",
      "Телефон 2 | ", "Период, мин. | 45"}},
    // The SIM cards' PINs.
    {kDeviceKindSpi, 0, "Дополнительно", nullptr, {"7391", "0852"}},
    // Partition 1: 2 attempts, exit delay 45 s, loop 1 controlled, electronic keys, RS 485
    // event and lamp acknowledgement on, no sound, service code 5823; five keys of six slots.
    {kDeviceKindPar,
     1,
     "Конфигурация",
     nullptr,
     {"2", "45", "Контролировать", "Электронный ключ", "[ ] Инверсия скрытого выключателя",
      "[x] Формировать событие 'Авария интерфейса RS 485'", "[x] Квитирование на лампу 'Режим'",
      "[ ] Звуковое оповещения при постановке/снятии", "5823"}},
    {kDeviceKindPar,
     1,
     "База электронных ключей раздела",
     nullptr,
     {"1 | C100001A7C3E5201 | Соколова А. В.", "2 | DF00001A7C40B901 | Морозов Д. С.",
      "3 | DD000017F2C6D401 | Лебедев К. Н.", "4 |  | ", "5 | 400000093B81E001 | Уборка",
      "6 | 8600001A7C41A301 | Охрана", "32 |  | "}},
    // Partition 2: unlimited attempts, exit delay 60 s, armed from the keypad, sound on,
    // service code 907; the slots show the keypad passwords.
    {kDeviceKindPar,
     2,
     "Конфигурация",
     nullptr,
     {"Не ограничено", "60", "Не контролировать", "Клавиатура",
      "[x] Формировать событие 'Авария интерфейса RS 485'", "[ ] Квитирование на лампу 'Режим'",
      "[x] Звуковое оповещения при постановке/снятии", "907"}},
    {kDeviceKindPar,
     2,
     "База электронных ключей раздела",
     nullptr,
     {"1 | 2468 | Директор", "2 | 13579 | Бухгалтерия", "3 | 850412 | Архив", "4 | 7710 | Охрана",
      "5 |  | "}},
    // The master panel of partition 1: loops from number 1, delay 15 s.
    {kDeviceKindPkp,
     1,
     "Конфигурация",
     nullptr,
     {"1 | Охранный |  | Задержка", "2 | Охранный |  | ", "3 | Охранный |  | 65 мс",
      "4 | Охранный |  | Круглосуточный, Тихая тревога",
      "5 | Пожарный | Дымовой, c перезапросом | ", "6 | Пожарный | Ручной извещатель | ",
      "7 | Охранный |  | Задержка, Автовзятие", "8 | Охранный |  | Круглосуточный", "15", "1"}},
    {kDeviceKindPkp,
     1,
     "Контроль питания",
     nullptr,
     {"[x] Контроль наличия основного питания (220В)",
      "[x] Контроль наличия резервного питания (АКБ)"}},
    {kDeviceKindPkp,
     1,
     "Выходы управления",
     nullptr,
     {"R | Сирена | 1 минута | [x] | [ ]", "D | Удаленное управление | 5 минут | [ ] | [x]",
      "L | Лампа <Режим> | -------- | [ ] | [ ]"}},
    {kDeviceKindPkp,
     1,
     "Дополнительно",
     nullptr,
     {"[x] Контроль тампера", "[x] Формировать событие \"Задержанная тревога\""}},
    // The second panel of partition 1: loops from number 9, delay 30 s.
    {kDeviceKindPkp,
     2,
     "Конфигурация",
     nullptr,
     {"9 | Охранный |  | 65 мс, Автовзятие", "10 | Охранный |  | ", "11 | Пожарный | Тепловой | ",
      "12 | Пожарный | Дымовой, без перезапроса | ", "13 | Охранный |  | Задержка, Круглосуточный",
      "14 | Охранный |  | Тихая тревога", "16 | Охранный |  | Автовзятие", "30", "9"}},
    {kDeviceKindPkp,
     2,
     "Контроль питания",
     nullptr,
     {"[x] Контроль наличия основного питания (220В)",
      "[ ] Контроль наличия резервного питания (АКБ)"}},
    {kDeviceKindPkp,
     2,
     "Выходы управления",
     nullptr,
     {"R | Сирена | 5 минут | [x] | [ ]", "D | Лампа <Неисправность> | -------- | [ ] | [ ]",
      "L | Пожар | 30 минут | [x] | [ ]"}},
    {kDeviceKindPkp,
     2,
     "Дополнительно",
     nullptr,
     {"[ ] Контроль тампера", "[ ] Формировать событие \"Задержанная тревога\""}},
    // The master panel of partition 2: loops from number 17, delay 20 s.
    {kDeviceKindPkp,
     3,
     "Конфигурация",
     nullptr,
     {"17 | Охранный |  | Задержка", "18 | Охранный |  | Круглосуточный",
      "19 | Охранный |  | 65 мс, Тихая тревога", "20 | Пожарный | Дымовой, c перезапросом | ",
      "22 | Охранный |  | Автовзятие", "24 | Пожарный | Тепловой | ", "20", "17"}},
    {kDeviceKindPkp,
     3,
     "Выходы управления",
     nullptr,
     {"R | Сирена | Постоянно | [x] | [ ]", "D | Удаленное управление | Постоянно | [ ] | [ ]",
      "L | Лампа <Режим> | -------- | [ ] | [x]"}},
    {kDeviceKindPkp,
     3,
     "Дополнительно",
     nullptr,
     {"[x] Контроль тампера", "[x] Формировать событие \"Задержанная тревога\""}},
    // The module LN-01: Ethernet and the telephone line on.
    {kDeviceKindExt,
     0,
     "Оповещение",
     "Ethernet",
     {"[x] Ethernet", "[x] Линия ГТС", "Адрес | 91.203.44.17", "Адрес | 91.203.44.18",
      "Порт (начало диапазона) | 7000", "Порт (окончание диапазона) | 7002",
      "Локальный IP | 192.168.10.45", "Маска | 255.255.255.0", "Шлюз | 192.168.10.1",
      "Период тестирования | 120"}},
    {kDeviceKindExt,
     0,
     "Оповещение",
     "Линия ГТС",
     {"Протокол обмена | Протокол CONTACT ID", "Номер объекта | 4127", "Скорость | 70 мс / 70 мс",
      "Телефон 1 | 84732390030", "Телефон 2 | 84732390031"}},
};

TEST_F(DemoTest, AfterReadingTheBaseEveryPageOfTheOfficeShowsWhatItsDevicesHold) {
    ASSERT_NE(TransmitterItem(kOffice), nullptr);
    ExpectAllOk(ChooseJob(TransmitterItem(kOffice), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    ASSERT_EQ(DescribeSubtree(TransmitterItem(kOffice)), uitest::kDemoTransmitters[1].tree);
    ExpectPagesShow(kOffice, kOfficePages);
}

}  // namespace
