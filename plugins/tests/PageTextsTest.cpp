// The fixed texts of every page of every delivered plug-in module, exactly as the pages are
// given them: labels, check boxes and buttons, group boxes, the entries of drop-down lists, the
// column titles of tables and grids and the labels of their rows.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <map>
#include <set>

#include "PageModuleTest.h"

namespace {

using Texts = std::multiset<QString>;

// Joins the numbers from `from` to `to` inclusive: Numbers(1, 4) gives "1|2|3|4"; with from above
// to the result is empty.
QString Numbers(int from, int to) {
    QStringList numbers;
    for (int n = from; n <= to; ++n) {
        numbers.append(QString::number(n));
    }
    return numbers.join('|');
}

// What a page shows, each text as "<kind>:<text>", several texts of one control joined by "|".
Texts ShownTexts(QWidget* page) {
    // A multiset, so a text that appears twice on a page, such as the two PIN labels, must be
    // expected twice.
    Texts texts;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // The checks run in order and each widget yields at most one text; a button with no text
        // matches none of the later branches and adds nothing.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.insert("label:" + label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                   button != nullptr && !button->text().isEmpty()) {
            texts.insert("button:" + button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            texts.insert("group:" + group->title());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) {
                entries.append(list->itemText(i));
            }
            // A drop-down list with no entries adds just "list:".
            texts.insert("list:" + entries.join('|'));
        } else if (QAbstractItemView* view = AsView(widget);
                   view != nullptr && qobject_cast<QListView*>(view) == nullptr) {
            // List views and headers were left out above; tables and trees report every column
            // title from the model's horizontal header.
            const QAbstractItemModel* model = view->model();
            QStringList titles;
            for (int column = 0; column < model->columnCount(); ++column) {
                titles.append(model->headerData(column, Qt::Horizontal).toString());
            }
            texts.insert("columns:" + titles.join('|'));
            QStringList rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                // Row labels are the column-0 data of each top-level row, not the vertical header.
                rows.append(model->index(row, 0).data().toString());
            }
            // A table with no rows adds its column titles only.
            if (!rows.isEmpty()) {
                texts.insert("rows:" + rows.join('|'));
            }
        }
    }
    return texts;
}

// The texts expected on the tab with this caption in every module of `typeIds`.
struct PageTexts {
    std::set<std::string> typeIds;
    QString caption;
    Texts texts;
};

const QString kGrid = "columns:Параметр|Значение";
const QString kTransmitterChannels = "rows:TCP/IP - GPRS|DATA|SMS|VOICE";

std::vector<PageTexts> TransmitterPages() {
    const std::set<std::string> commonChannels = {
        "SPI.Irvak.L3.02", "SPI.Irvak.R3.03", "SPI.Irvak.R6.03", "SPI.Irvak.L3", "SPI.Irvak.R6",
        "SPI.Irvak.R6.02", "SPI.Irvak.R3.02", "SPI.Irvak.N3",    "SPI.LMR.01"};
    std::set<std::string> pins = commonChannels;
    // The PIN page is expected for the common-channel modules plus three more, which have their
    // own notification entries above.
    pins.insert({"SPI.Irvak.W6.01", "SPI.Irvak.R6CDMA", "SPI.Irvak.R6CDMA.02"});
    const QString strelets = Numbers(1, 16);
    QStringList expanders;
    // The expander rows are numbered from 0 to 15, while the partition columns run from 1 to 16.
    for (int n = 0; n < 16; ++n) {
        expanders.append(QStringLiteral("РР%1").arg(n));
    }
    // The test uses the first entry whose caption and type id set match, so entries with one
    // caption must not share a type id.
    return {
        {commonChannels, "Оповещение", {"columns:Каналы оповещения", kTransmitterChannels, kGrid}},
        {{"SPI.Irvak.W6.01"},
         "Оповещение",
         {"columns:Каналы оповещения", kTransmitterChannels + "|Ethernet|Линия ГТС", kGrid}},
        {{"SPI.Irvak.R6CDMA", "SPI.Irvak.R6CDMA.02"},
         "Оповещение",
         {"columns:Каналы оповещения", "rows:TCP/IP - CDMA|SMS", kGrid}},
        {{"SPI.PV.02"},
         "Каналы связи",
         {"columns:Каналы связи", "rows:TCP/IP - GPRS|DATA|SMS|Транзит", kGrid}},
        {{"SPI.PV.01"},
         "Каналы связи",
         {"columns:Каналы оповещения", "rows:TCP/IP - GPRS|DATA|SMS", kGrid}},
        {{"EXT.LN.01"},
         "Оповещение",
         {"columns:Каналы оповещения", "rows:Ethernet|Линия ГТС", kGrid}},
        {{"EXT.PX"}, "Оповещение", {kGrid, "rows:Общие настройки|Параметры соединения"}},
        {{"EXT.ETHERNET"},
         "Оповещение",
         {kGrid,
          "rows:Общие настройки|Параметры соединения|Параметры протокола TCP/IP|Тестирование"}},
        {pins,
         "Дополнительно",
         {"group:Основная сеть", "group:Резервная сеть", "label:PIN", "label:PIN",
          "label:Порог баланса", "label:Порог баланса", "label:USSD запрос", "label:USSD запрос"}},
        {{"SPI.Irvak.L3.02", "SPI.PV.01"}, "Интерфейс", {kGrid, "rows:Параметры интерфейса"}},
        {{"SPI.Irvak.L3.02"},
         "Конфигурация Астра",
         {"label:Шлейфы", "columns:Физ. адрес|Номер датчика|Раздел|РПУ",
          "rows:" + Numbers(1, 192)}},
        {{"SPI.Irvak.L3.02", "EXT.VR.01"},
         "Конфигурация Стрелец",
         {"label:Глобальные разделы", "label:Локальные разделы",
          "columns:Раздел Стрелец|" + strelets, "rows:Раздел Ирвак",
          "columns:РРОП \\ Раздел|" + strelets, "rows:" + expanders.join('|')}},
        {{"SPI.PV.01"},
         "Временные параметры соединения",
         {"label:Время удержания, сек", "label:Период установки, мин"}},
    };
}

std::vector<PageTexts> ControlPanelPages() {
    const std::set<std::string> eightLoops = {
        "PKP.Irvak.R6",    "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA", "PKP.Irvak.R6CDMA.02",
        "PKP.Irvak.W6.01", "PKP.Irvak.R6.03", "PKP.DRV.05.02"};
    const std::set<std::string> fourLoops = {"PKP.Irvak.R3.02", "PKP.Irvak.R3.03", "PKP.Irvak.N3"};
    const std::set<std::string> digitalInputs = {"PKP.Irvak.L3", "PKP.Irvak.L3.02"};
    const Texts loopControls = {"button:...", "label:Начальный номер",
                                "label:Время задержки формирования события, сек"};
    // loopPage("Шлейф", 8) gives the three shared loop controls, the column titles starting with
    // "Шлейф", and the rows "1|2|…|8".
    auto loopPage = [&loopControls](const QString& numberTitle, int loops) {
        Texts texts = loopControls;
        texts.insert("columns:" + numberTitle + "|Тип|Стратегия реагирования|Флаги");
        texts.insert("rows:" + Numbers(1, loops));
        return texts;
    };
    const QString mains = "button:Контроль наличия основного питания (220В)";
    const QString battery = "button:Контроль наличия резервного питания (АКБ)";
    const QString voltage = "button:Контроль напряжения на АКБ";
    const QString outputs = "columns:Выход|Стратегия|Продолжительность|Контроль";
    const Texts tamper = {"button:Контроль тампера",
                          "button:Формировать событие \"Задержанная тревога\""};
    // The relay texts are the tamper texts plus three relay controls.
    Texts relay = tamper;
    relay.insert({"button:Инверсия РЕЛЕ", "label:Тактика работы РЕЛЕ",
                  "list:По умолчанию|Под охраной|Пожар|Тревога"});
    std::set<std::string> withTamper = eightLoops;
    withTamper.insert(fourLoops.begin(), fourLoops.end());
    // PKP.DRV.05.02 is taken out so its extra page matches only the relay entry below.
    withTamper.erase("PKP.DRV.05.02");
    return {
        {eightLoops, "Конфигурация", loopPage("Шлейф", 8)},
        {fourLoops, "Конфигурация", loopPage("Шлейф", 4)},
        {digitalInputs, "Конфигурация", loopPage("Цифровой вход", 4)},
        {{"PKP.Irvak.R6", "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA", "PKP.Irvak.R6CDMA.02",
          "PKP.Irvak.R3.02", "PKP.Irvak.W6.01", "PKP.Irvak.R3.03", "PKP.Irvak.R6.03"},
         "Контроль питания",
         {mains, battery, voltage}},
        {{"PKP.Irvak.N3", "PKP.Irvak.L3", "PKP.Irvak.L3.02"}, "Контроль питания", {mains, voltage}},
        {{"PKP.Irvak.R6", "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA", "PKP.Irvak.R6CDMA.02",
          "PKP.Irvak.R3.02"},
         "Выходы управления",
         {outputs, "rows:R|D|L"}},
        {{"PKP.Irvak.W6.01", "PKP.Irvak.R3.03", "PKP.Irvak.R6.03", "PKP.DRV.05.02"},
         "Выходы управления",
         {outputs + "|Инверсия", "rows:R|D|L"}},
        {{"PKP.Irvak.N3"},
         "Выходы управления",
         {"columns:Выход|Стратегия|Продолжительность", "rows:R|L"}},
        {withTamper, "Дополнительно", tamper},
        {{"PKP.DRV.05.02"}, "Дополнительно", relay},
        {digitalInputs, "Дополнительно", {"button:Формировать событие Задержанная тревога"}},
        {{"PKP.TOLB"},
         "Настройка каналов",
         {"button:Общее питание системы",
          "columns:Канал|Режим|Питание|Событие|Коэфф. К|Коэфф. В|Верхний порог|Нижний порог",
          "rows:1|2|3|4"}},
    };
}

std::vector<PageTexts> PartitionPages() {
    const std::set<std::string> secondGeneration = {"PAR.Irvak.R6.03", "PAR.Irvak.R3.03",
                                                    "PAR.Irvak.W6.01"};
    const std::set<std::string> firstGeneration = {
        "PAR.Irvak.R6CDMA", "PAR.Irvak.R6",    "PAR.Irvak.R6CDMA.02", "PAR.Irvak.R6.02",
        "PAR.Irvak.N3",     "PAR.Irvak.R3.02", "PAR.DRV.05.02"};
    const QString delay = "label:Время задержки на постановку, сек.";
    const QString method = "label:Способ управления постановкой";
    const QString lamp = "button:Квитирование на лампу Режим";
    Texts firstPage = {"label:Число попыток постановки с неисправным шлейфом",
                       "list:" + Numbers(0, 10) + "|Не ограничено",
                       delay,
                       "label:Режим постановки по 1-му шлейфу",
                       "list:Не контролировать|Контролировать",
                       method,
                       "list:Электронный ключ|Скрытый выключатель",
                       "button:Инверсия скрытого выключателя",
                       "button:Формировать событие 'Авария интерфейса RS 485'",
                       "button:Квитирование на лампу 'Режим'",
                       "button:Звуковое оповещения при постановке/снятии"};
    Texts secondPage = firstPage;
    // Swaps the two-entry method list for the four-entry one; erase by value removes every equal
    // element, here only one.
    secondPage.erase("list:Электронный ключ|Скрытый выключатель");
    secondPage.insert(
        {"list:Электронный ключ|Скрытый выключатель|Клавиатура|Кнопка", "label:Сервисный код"});
    const Texts keyBase = {"button:Загрузить", "button:Сохранить"};
    Texts secondKeys = keyBase;
    // The newer key base has 32 rows and a combined key or password column, against 16 rows in the
    // older one.
    secondKeys.insert({"columns:Ключ|Номер ключа/пароль|Владелец", "rows:" + Numbers(1, 32)});
    Texts firstKeys = keyBase;
    firstKeys.insert({"columns:Ключ|Номер ключа|Владелец", "rows:" + Numbers(1, 16)});
    const QString hiddenSwitch = "Скрытый выключатель";
    return {
        {secondGeneration, "Конфигурация", secondPage},
        {firstGeneration, "Конфигурация", firstPage},
        {{"PAR.Irvak.L3.02"},
         "Конфигурация",
         {delay, method, "list:" + hiddenSwitch + "|Кнопка", "button:Инверсия скрытого выключателя",
          lamp}},
        {{"PAR.Irvak.L3"},
         "Конфигурация",
         {delay, method, "list:" + hiddenSwitch + "|" + hiddenSwitch + "(с инверсией)", lamp}},
        {{"PAR.LMR.01"},
         "Конфигурация",
         {delay, method, "list:" + hiddenSwitch + "|" + hiddenSwitch + "(с инверсией)", lamp,
          "label:Время восстановления тревоги, сек.",
          "list:30 сек|1 мин|2 мин|3 мин|4 мин|5 мин|10 мин|20 мин"}},
        {secondGeneration, "База электронных ключей раздела", secondKeys},
        {firstGeneration, "База электронных ключей раздела", firstKeys},
    };
}

std::vector<PageTexts> ModulePages() {
    // Sixteen partition rows: the first with its own label, then Раздел 2 to 16.
    QStringList partitions = {"Раздел 1 (связанный с разделом 0 СПИ)"};
    for (int n = 2; n <= 16; ++n) {
        partitions.append(QStringLiteral("Раздел %1").arg(n));
    }
    return {
        {{"EXT.RIROVID"},
         "Общие параметры",
         {"columns:Доступные разделы|Статус", "rows:" + partitions.join('|')}},
        {{"EXT.RIROVID"},
         "Выходы управления",
         {"columns:Выход|Удаленное управление", "rows:Р1|Р2|Р3|СО|ЗО"}},
        {{"BUS.CONTROL"}, "Общие параметры", {"columns:№|Устройство|Выход|Индекс"}},
    };
}

class PageTextsTest : public PageModuleTest {
protected:
    // The texts of every tab of every module, by type id and caption.
    std::map<std::pair<std::string, QString>, Texts> EveryPagesTexts() {
        // Keyed by type id and caption, so two tabs with the same caption in one module would keep
        // only the texts of the later one.
        std::map<std::pair<std::string, QString>, Texts> texts;
        ForEveryTab([&texts](const std::string& typeId, const QString& caption, QWidget* page) {
            texts[{typeId, caption}] = ShownTexts(page);
        });
        return texts;
    }
};

TEST_F(PageTextsTest, EveryPageShowsItsTextsExactly) {
    std::vector<PageTexts> expected = TransmitterPages();
    // Appends the other families' lists after the transmitter pages; the order only matters where
    // entries could overlap.
    for (auto family : {ControlPanelPages, PartitionPages, ModulePages}) {
        std::vector<PageTexts> pages = family();
        expected.insert(expected.end(), pages.begin(), pages.end());
    }
    const int pages =
        ForEveryTab([&expected](const std::string& typeId, const QString& caption, QWidget* page) {
            SCOPED_TRACE(caption.toStdString());
            // Takes the first entry whose caption matches and whose set holds the type id.
            auto found = std::ranges::find_if(expected, [&](const PageTexts& texts) {
                return texts.caption == caption && texts.typeIds.count(typeId) != 0;
            });
            // An ASSERT inside the visitor returns from the visitor only; ForEveryTab goes on with
            // the next tab.
            ASSERT_NE(found, expected.end()) << "no texts for this page";
            const Texts shown = ShownTexts(page);
            // The multisets are sorted, so the comparison ignores the order of widgets but counts
            // duplicates.
            EXPECT_EQ(QStringList(shown.begin(), shown.end()),
                      QStringList(found->texts.begin(), found->texts.end()));
        });
    // The total number of tabs over all delivered modules must match exactly.
    EXPECT_EQ(pages, 107) << "the tabs of every module";
}

// The program's window may end while a plug-in stays loaded; the next page host is made anew.
TEST_F(PageTextsTest, PagesMadeAnewShowWhatTheyShowedBefore) {
    const auto before = EveryPagesTexts();
    // Page hosts are destroyed while the modules stay loaded and cached, so the second pass makes
    // new objects and pages in the same libraries.
    DestroyPageHosts();
    const auto after = EveryPagesTexts();
    // Both passes must find the same set of pages, each page once.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [page, texts] : before) {
        SCOPED_TRACE(page.first + " / " + page.second.toStdString());
        ASSERT_EQ(after.count(page), 1u);
        EXPECT_EQ(QStringList(after.at(page).begin(), after.at(page).end()),
                  QStringList(texts.begin(), texts.end()));
    }
}

}  // namespace
