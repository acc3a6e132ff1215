/*
 * Builds the help texts of the transmitter pages by joining fixed Russian paragraphs with CR LF
 * line ends. NotificationHelpText starts with the caption and the general introduction. It then
 * adds one paragraph for each channel of the layout that has an entry in kChannelHelp, in the
 * layout's channel order. After that comes an SMS-number paragraph shaped by the first SMS
 * correction's prefixes, and the access point examples when a GPRS channel is present.
 * ModuleNotificationHelpText and ExtendedHelpText use Lines instead, which puts a line end only
 * between lines.
 */
#include "transmitter/pages/HelpTexts.h"

#include <algorithm>

namespace {

// Every paragraph boundary uses CR LF, the same line end that kEmptyLineHelpText and the fallback
// module text carry.
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kIntroduction =
    "Слева - список каналов. Галочка включает канал: прибор будет передавать по нему "
    "извещения на пульт централизованного наблюдения (ПЦН). Выделите канал, чтобы справа "
    "увидеть и изменить его параметры. Изменения запоминаются сразу и уходят в прибор при "
    "следующей записи базы.";

// Matched against ChannelRow::name by exact text, so a channel renamed in the layouts loses its
// paragraph without any error.
struct ChannelHelp {
    std::string_view channel;
    std::string_view text;
};

// A channel whose name has no entry here, such as the "Транзит" channel of SPI.PV.02, adds no
// paragraph; each name occurs once, so a channel row adds at most one paragraph.
constexpr ChannelHelp kChannelHelp[] = {
    {"TCP/IP - GPRS",
     "TCP/IP - GPRS: извещения идут по GPRS на IP-адрес приемника ПЦН. Для каждого подключения "
     "задаются адрес приемника и диапазон портов (начало и окончание диапазона; для одного "
     "порта оба значения совпадают). В группах \"Основная сеть\" и \"Резервная сеть\" - логин, "
     "пароль и точка доступа GPRS для SIM-карт основного и резервного оператора. \"Период, "
     "сек.\" - как часто прибор проверяет связь с ПЦН."},
    {"TCP/IP - CDMA",
     "TCP/IP - CDMA: извещения идут по сети CDMA на IP-адрес приемника ПЦН: адреса и порты "
     "приемника, логин и пароль для подключения к сети, период проверки связи с ПЦН в секундах."},
    {"DATA",
     "DATA: прибор дозванивается до модема ПЦН и передает извещения в канале данных. Для "
     "основной и резервной сети указываются по два телефона ПЦН; параметр \"Протокол\", если он "
     "есть, выбирает протокол модема (v32 или v110)."},
    {"SMS", "SMS: извещения уходят SMS-сообщениями на телефон ПЦН в основной и резервной сети."},
    {"VOICE",
     "VOICE: прибор звонит на телефоны основной и резервной сети и передает извещения голосом. "
     "\"Период, мин.\" - период тестового звонка в минутах."},
    {"Ethernet",
     "Ethernet: извещения идут по локальной сети. Подключения задают адрес приемника ПЦН и "
     "диапазон портов; в группе \"Параметры адаптера\" - собственный IP-адрес прибора, маска "
     "подсети и шлюз; \"Период тестирования\" - период проверки связи с ПЦН."},
    {"Линия ГТС",
     "Линия ГТС: извещения идут по городской телефонной линии. \"Протокол обмена\" - протокол "
     "Дорен или CONTACT ID, \"Номер объекта\" - номер объекта на ПЦН, \"Скорость\" - "
     "длительность посылок, \"Телефон 1\" и \"Телефон 2\" - номера ПЦН."},
};

constexpr std::string_view kAccessPointExamples =
    "Точка доступа пишется латинскими буквами, цифрами и точками; другие знаки не сохраняются. "
    "Настройки GPRS сообщает оператор связи, например: точка доступа internet, логин и пароль "
    "пустые; или точка доступа internet.example, логин user, пароль user.";

// The clause about a leading 0 is added only when the prefixes contain '0'. The CDMA layout's "+0"
// therefore allows both forms, while "+" gives the sentence without the zero clause.
std::string SmsNumberHelp(std::string_view prefixes) {
    std::string text =
        "Номер SMS пишется в международном формате с \"+\" в начале (например +79991234567)";
    if (prefixes.find('0') != std::string_view::npos) {
        text += " или с 0 в начале";
    }
    text += "; номер, начинающийся иначе, не сохраняется.";
    return text;
}

// Only the GPRS channel name brings in the access point examples; the CDMA channel, whose main
// access point row is hidden, does not.
bool HasAccessPoints(const NotificationLayout& layout) {
    return std::ranges::any_of(layout.channels,
                               [](const ChannelRow& row) { return row.name == "TCP/IP - GPRS"; });
}

}  // namespace

// A title line, then the paragraphs.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        // The separator goes before every line but the first, so {"A", "B"} gives "A\r\nB" with no
        // trailing line end, and an empty list gives an empty string.
        if (!text.empty()) {
            text += kLineEnd;
        }
        text += line;
    }
    return text;
}

// Appends in a fixed order: caption, introduction, channel paragraphs, SMS rule, access point
// examples; each piece after the caption is preceded by one line end.
std::string NotificationHelpText(std::string_view caption, const NotificationLayout& layout) {
    std::string text(caption);
    text += kLineEnd;
    text += kIntroduction;
    for (const ChannelRow& row : layout.channels) {
        for (const ChannelHelp& help : kChannelHelp) {
            if (help.channel == row.name) {
                text += kLineEnd;
                text += help.text;
            }
        }
    }
    // Both SMS corrections made by ChannelCorrections carry the same prefixes, so stopping at the
    // first gives one paragraph for both. A layout without an SMS correction, such as LanModule,
    // gets no SMS paragraph.
    for (const EditCorrection& correction : layout.rules.corrections) {
        if (correction.rule == EditCorrection::Rule::SmsNumber) {
            text += kLineEnd;
            text += SmsNumberHelp(correction.prefixes);
            break;
        }
    }
    if (HasAccessPoints(layout)) {
        text += kLineEnd;
        text += kAccessPointExamples;
    }
    return text;
}

// Only "EXT.ETHERNET" has a description; any other type id, "EXT.PX" included, gets the title line
// followed by a line end and nothing else.
std::string ModuleNotificationHelpText(std::string_view typeId) {
    if (typeId == "EXT.ETHERNET") {
        return Lines({"Оповещение",
                      "Модуль Ethernet передает извещения на ПЦН по локальной сети. \"Доставлять "
                      "события\" включает передачу. В группе \"Параметры соединения\" - "
                      "IP-адреса приемника ПЦН и диапазон портов, в группе \"Параметры протокола "
                      "TCP/IP\" - собственный адрес модуля, маска подсети и шлюз. \"Период, "
                      "сек.\" - период проверки связи с ПЦН, не меньше 5 секунд."});
    }
    return "Оповещение\r\n";  // the title line alone
}

std::string ExtendedHelpText() {
    return Lines({"Дополнительно",
                  "Основная сеть: в поле PIN введите PIN-код SIM-карты основной сети, выданный "
                  "оператором связи вместе с картой.",
                  "Резервная сеть: в поле PIN введите PIN-код SIM-карты резервной сети, выданный "
                  "оператором связи вместе с картой."});
}
