// The page "Оповещение" of every variant: channel check boxes switch the bits of parameter 257
// and report the block that carries them; the grid shows the selected channel's settings and
// corrects access point names, SMS numbers and test periods before storing them.
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "PageTest.h"
#include "transmitter/pages/Frame_Notification.h"
#include "widgets/PropertyGrid.h"

namespace {

// The fixture adds to PageTest the lookups of the notification page: its channel list and the
// property grid it fills for the selected channel.
class NotificationPageTest : public PageTest {
protected:
    // Opens the variant through PageTest, then takes page 0 as the notification frame and caches
    // its grid. PageTest::Open resets the module that owns the pages, so page_ and grid_ are valid
    // only until the next Open and must be taken again after it.
    void Open(std::string_view typeId) {
        PageTest::Open(typeId);
        page_ = &Page<CFrame_Notification>(0);
        grid_ = page_->GetGrid();
    }

    QTreeWidget* Channels() const { return page_->GetChannelList(); }
    // findItems with MatchExactly looks at top-level rows, column 0 only. A missing name gives
    // nullptr, and so does a name that appears twice; the callers' ASSERT_NE then fails and names
    // the channel.
    QTreeWidgetItem* Channel(const QString& name) const {
        const QList<QTreeWidgetItem*> found = Channels()->findItems(name, Qt::MatchExactly);
        return found.size() == 1 ? found.front() : nullptr;
    }
    QStringList ChannelNames() const {
        QStringList names;
        for (int i = 0; i < Channels()->topLevelItemCount(); ++i) {
            names.append(Channels()->topLevelItem(i)->text(0));
        }
        return names;
    }
    // Clicks a channel's name, which selects it.
    void SelectChannel(const QString& name) {
        QTreeWidgetItem* item = Channel(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // The click goes to the centre of the row, away from the check indicator that
        // ClickCheckBox aims at. The assertion proves the click reached the item.
        const QRect rect = Channels()->visualItemRect(item);
        QTest::mouseClick(Channels()->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(item->isSelected());
    }
    // Clicks a channel's check box.
    void ClickCheckBox(const QString& name) {
        QTreeWidgetItem* item = Channel(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QRect rect = Channels()->visualItemRect(item);
        // The option is built like the view's own so the active style can say where the check
        // indicator sits inside this row's rectangle. The click then lands on the box whatever
        // style the application uses.
        QStyleOptionViewItem option;
        option.initFrom(Channels());
        option.rect = rect;
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QPoint box =
            Channels()
                ->style()
                ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, Channels())
                .center();
        // Nothing is asserted here; each test checks the toggle through parameter 257 or the check
        // state.
        QTest::mouseClick(Channels()->viewport(), Qt::LeftButton, {}, box);
    }
    // The categories and rows the grid shows, as "category/caption" (categories alone).
    QStringList GridRows() const {
        // Categories are top-level items and captions are their children. The list keeps tree
        // order, so comparing it with an expected list also checks the order. For example,
        // Ethernet on W6.01 starts with "Подключение 1", then "Подключение 1/Адрес".
        QStringList rows;
        QTreeWidget* tree = GridTree(grid_);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = tree->topLevelItem(i);
            rows.append(group->text(0));
            for (int j = 0; j < group->childCount(); ++j) {
                rows.append(group->text(0) + "/" + group->child(j)->text(0));
            }
        }
        return rows;
    }
    // Every caption fits the caption column, below its category's indentation.
    void ExpectCaptionsFit() const {
        // The caption column must be at least 200 px wide. Each caption's text width plus twice
        // the indentation must be narrower than the column. For example, with an indentation of 20
        // px a caption 150 px wide needs a column wider than 190 px.
        QTreeWidget* tree = GridTree(grid_);
        const QFontMetrics metrics(tree->font());
        const int column = tree->header()->sectionSize(0);
        EXPECT_GE(column, 200);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
                const QString caption = tree->topLevelItem(i)->child(j)->text(0);
                EXPECT_GT(column, 2 * tree->indentation() + metrics.horizontalAdvance(caption))
                    << caption.toStdString();
            }
        }
    }
    // Returns the value column (column 1). When the row is missing it returns "<no row>", so the
    // comparison fails with a readable value instead of dereferencing null.
    QString Shown(const QString& category, const QString& caption) const {
        QTreeWidgetItem* row = GridRow(grid_, category, caption);
        return row != nullptr ? row->text(1) : QStringLiteral("<no row>");
    }

    CFrame_Notification* page_ = nullptr;
    CPropertyGrid* grid_ = nullptr;
};

// Hyphens and underscores are dropped from an access point name, and so are Cyrillic letters,
// spaces and slashes. "internet-1.example_x" becomes "internet1.examplex", and "АПН gprs.net/2"
// becomes "gprs.net2". The main network's name goes to 771 and the reserve network's to 1027.
TEST_F(NotificationPageTest, AccessPointNamesKeepLettersDigitsAndDots) {
    Open("SPI.Irvak.L3.02");
    SelectChannel("TCP/IP - GPRS");
    TypeIntoGrid(grid_, "Основная сеть", "Точка доступа", "internet-1.example_x");
    EXPECT_EQ(Shown("Основная сеть", "Точка доступа"), "internet1.examplex");
    EXPECT_EQ(Parameter(771), "internet1.examplex");
    TypeIntoGrid(grid_, "Резервная сеть", "Точка доступа", "АПН gprs.net/2");
    EXPECT_EQ(Parameter(1027), "gprs.net2");
    // Each of the two edits reports write code 145 once.
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{145, 145}));
}

// Each case gives a variant, the typed text, the text expected to be stored and the write code
// expected. Without a leading plus, "8 916 123-45-67" stores nothing on L3.02. A plus that is not
// the first character is dropped: "+7 (916) 1+2" becomes "+791612". R6CDMA keeps "0123", which R6
// empties, while R6CDMA.02 empties "8 916".
TEST_F(NotificationPageTest, SmsNumbersKeepDigitsAfterALeadingPlusOrTheVariantsPrefix) {
    const struct {
        const char* typeId;
        const char* typed;
        const char* stored;
        int32_t writeCode;
    } cases[] = {
        {"SPI.Irvak.L3.02", "8 916 123-45-67", "", 147}, {"SPI.Irvak.L3.02", "+1 23", "+123", 147},
        {"SPI.Irvak.R6", "+7 (916) 1+2", "+791612", 19}, {"SPI.Irvak.R6", "0123", "", 19},
        {"SPI.Irvak.R6CDMA", "0123", "0123", 19},        {"SPI.Irvak.R6CDMA.02", "8 916", "", 19},
        {"SPI.Irvak.R6CDMA", "+1 23", "+123", 19},       {"SPI.PV.02", "+1-2", "+12", 147},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + " " + c.typed);
        Open(c.typeId);
        // A non-empty number is preset, so an expected empty result proves that the page stored
        // the empty text rather than leaving 1793 untouched.
        Device().SetParameterText(1793, "+70000000000");
        SelectChannel("SMS");
        TypeIntoGrid(grid_, "Основная сеть", "Телефон 1", QString::fromUtf8(c.typed));
        EXPECT_EQ(Shown("Основная сеть", "Телефон 1"), c.stored);
        EXPECT_EQ(Parameter(1793), c.stored);
        EXPECT_EQ(WriteCodes(), std::vector<int32_t>{c.writeCode});
    }
}

// A period below the least allowed value is stored as the least value. "3", "4" and "1" become
// "5", and so does an empty entry on R6. On LMR.01, "0" stays "0". The GPRS and CDMA rows sit
// under different categories, and the write code depends on the variant.
TEST_F(NotificationPageTest, TestPeriodsBelowTheLeastStoreTheLeast) {
    const struct {
        const char* typeId;
        const char* channel;
        const char* category;
        const char* typed;
        const char* stored;
        int32_t writeCode;
    } cases[] = {
        {"SPI.Irvak.L3.02", "TCP/IP - GPRS", "Контроль соединения", "3", "5", 145},
        {"SPI.Irvak.L3.02", "TCP/IP - GPRS", "Контроль соединения", "5", "5", 145},
        {"SPI.Irvak.R6", "TCP/IP - GPRS", "Тестирование", "", "5", 15},
        {"SPI.LMR.01", "TCP/IP - GPRS", "Тестирование", "0", "0", 15},
        {"SPI.Irvak.R6CDMA", "TCP/IP - CDMA", "Тестирование", "4", "5", 15},
        {"SPI.PV.01", "TCP/IP - GPRS", "Тестирование", "1", "5", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + " '" + c.typed + "'");
        Open(c.typeId);
        // Presetting 30 means that every expected value must have been written by the page,
        // including "5" for an empty entry.
        Device().SetParameterText(4353, "30");
        SelectChannel(QString::fromUtf8(c.channel));
        TypeIntoGrid(grid_, QString::fromUtf8(c.category), "Период, сек.", c.typed);
        EXPECT_EQ(Shown(QString::fromUtf8(c.category), "Период, сек."), c.stored);
        EXPECT_EQ(Parameter(4353), c.stored);
        EXPECT_EQ(WriteCodes(), std::vector<int32_t>{c.writeCode});
    }
}

// Parameters 515 and 516 hold ";"-separated "P.n=value" pairs. The rows show P.0 as the address,
// P.1 as the range start and P.2 as the range end. A row whose key is missing shows empty text.
TEST_F(NotificationPageTest, AConnectionFieldChangesOnlyItsKeyOfTheConnectionText) {
    Open("SPI.Irvak.L3.02");
    Device().SetParameterText(515, ";P.0=10.0.0.1;P.1=5000;P.2=5003;P.3=1;P.4=2");
    Device().SetParameterText(516, ";P.0=10.0.0.2");
    SelectChannel("TCP/IP - GPRS");
    EXPECT_EQ(Shown("Подключение 1", "Адрес"), "10.0.0.1");
    EXPECT_EQ(Shown("Подключение 1", "Порт (окончание диапазона)"), "5003");
    EXPECT_EQ(Shown("Подключение 2", "Порт (начало диапазона)"), "");

    TypeIntoGrid(grid_, "Подключение 1", "Порт (начало диапазона)", "6000");
    // Only P.1 is replaced; the keys before and after it keep their text and their order.
    EXPECT_EQ(Parameter(515), ";P.0=10.0.0.1;P.1=6000;P.2=5003;P.3=1;P.4=2");
    TypeIntoGrid(grid_, "Подключение 2", "Порт (начало диапазона)", "7000");
    // 516 had no P.1, so the edit appends ";P.1=7000" after the existing pair.
    EXPECT_EQ(Parameter(516), ";P.0=10.0.0.2;P.1=7000");
    TypeIntoGrid(grid_, "Подключение 2", "Адрес", "192.168.0.10");
    // Changing the address replaces P.0 in place and leaves the P.1 added before it untouched.
    EXPECT_EQ(Parameter(516), ";P.0=192.168.0.10;P.1=7000");
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{145, 145, 145}));

    // The block carries what the rows show.
    std::vector<uint8_t> block;
    // Block 145 is 256 bytes long. The range start is read low byte first from bytes 20–21 for
    // connection 1 and from bytes 36–37 for connection 2. For example, 6000 is 0x1770, so byte 20
    // holds 0x70 and byte 21 holds 0x17.
    ASSERT_EQ(BuildBlock(145, block), kPluginStatusOk);
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(block[16 + 4] | (block[16 + 5] << 8), 6000);
    EXPECT_EQ(block[32 + 4] | (block[32 + 5] << 8), 7000);
}

// Each case names the bit of 257 that the channel's check box switches and the write code it
// reports. The same channel can have different bits on different variants: Ethernet is bit 4 on
// W6.01 and bit 0 on EXT.LN.01. For example, "Линия ГТС" on W6.01 stores 32 and reports 155.
TEST_F(NotificationPageTest, ACheckBoxSwitchesItsChannelAndReportsTheBlockThatCarriesIt) {
    const struct {
        const char* typeId;
        const char* channel;
        int bit;
        int32_t writeCode;
    } cases[] = {
        {"SPI.Irvak.L3.02", "SMS", 2, 147},      {"SPI.Irvak.R6.03", "DATA", 1, 149},
        {"SPI.Irvak.R6", "SMS", 2, 19},          {"SPI.Irvak.N3", "VOICE", 3, 37},
        {"SPI.Irvak.W6.01", "Ethernet", 4, 153}, {"SPI.Irvak.W6.01", "Линия ГТС", 5, 155},
        {"SPI.Irvak.R6CDMA", "SMS", 2, 19},      {"SPI.Irvak.R6CDMA.02", "TCP/IP - CDMA", 0, 15},
        {"SPI.PV.02", "Транзит", 3, 161},        {"SPI.PV.01", "SMS", 2, 19},
        {"EXT.LN.01", "Ethernet", 0, 153},       {"EXT.LN.01", "Линия ГТС", 1, 155},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + " " + c.channel);
        Open(c.typeId);
        // Starting from 0, the first click can set only the channel's own bit, so the stored text
        // must equal 1 << bit exactly.
        Device().SetParameterText(257, "0");
        ClickCheckBox(QString::fromUtf8(c.channel));
        EXPECT_EQ(Parameter(257), std::to_string(1 << c.bit));
        ClickCheckBox(QString::fromUtf8(c.channel));
        EXPECT_EQ(Parameter(257), "0");
        // Both clicks report, the clearing one as well as the setting one.
        EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{c.writeCode, c.writeCode}));
    }
}

// All variants use the same object name and column width, but the header title differs: PV.02 says
// "Каналы связи". The channel lists range from two entries to six.
TEST_F(NotificationPageTest, EveryVariantListsItsChannels) {
    const struct {
        const char* typeId;
        const char* title;
        QStringList channels;
    } cases[] = {
        {"SPI.Irvak.L3.02", "Каналы оповещения", {"TCP/IP - GPRS", "DATA", "SMS", "VOICE"}},
        {"SPI.Irvak.R3.03", "Каналы оповещения", {"TCP/IP - GPRS", "DATA", "SMS", "VOICE"}},
        {"SPI.Irvak.W6.01",
         "Каналы оповещения",
         {"TCP/IP - GPRS", "DATA", "SMS", "VOICE", "Ethernet", "Линия ГТС"}},
        {"SPI.LMR.01", "Каналы оповещения", {"TCP/IP - GPRS", "DATA", "SMS", "VOICE"}},
        {"SPI.Irvak.R6CDMA.02", "Каналы оповещения", {"TCP/IP - CDMA", "SMS"}},
        {"SPI.PV.02", "Каналы связи", {"TCP/IP - GPRS", "DATA", "SMS", "Транзит"}},
        {"SPI.PV.01", "Каналы оповещения", {"TCP/IP - GPRS", "DATA", "SMS"}},
        {"EXT.LN.01", "Каналы оповещения", {"Ethernet", "Линия ГТС"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeId);
        Open(c.typeId);
        EXPECT_EQ(Channels()->objectName(), "id1004");
        EXPECT_EQ(Channels()->headerItem()->text(0), QString::fromUtf8(c.title));
        EXPECT_EQ(Channels()->columnWidth(0), 140);
        EXPECT_EQ(ChannelNames(), c.channels);
        // The grid stays empty until a channel is selected, so the page shows no groups right
        // after Open.
        EXPECT_TRUE(GridRows().isEmpty()) << "no channel is selected yet";
    }
}

// Each case lists every category and caption in display order for one channel. Groups and captions
// differ between channels with the same name on different variants, for example TCP/IP on R6CDMA
// and PV.01.
TEST_F(NotificationPageTest, TheGridShowsTheSelectedChannelsGroupsInOrder) {
    const struct {
        const char* typeId;
        const char* channel;
        QStringList rows;
    } cases[] = {
        {"SPI.Irvak.W6.01",
         "Ethernet",
         {"Подключение 1", "Подключение 1/Адрес", "Подключение 1/Порт (начало диапазона)",
          "Подключение 1/Порт (окончание диапазона)", "Подключение 2", "Подключение 2/Адрес",
          "Подключение 2/Порт (начало диапазона)", "Подключение 2/Порт (окончание диапазона)",
          "Параметры адаптера", "Параметры адаптера/Локальный IP", "Параметры адаптера/Маска",
          "Параметры адаптера/Шлюз", "Тестирование", "Тестирование/Период тестирования"}},
        {"SPI.Irvak.W6.01",
         "Линия ГТС",
         {"Общие настройки", "Общие настройки/Протокол обмена", "Общие настройки/Номер объекта",
          "Общие настройки/Скорость", "Параметры соединения", "Параметры соединения/Телефон 1",
          "Параметры соединения/Телефон 2"}},
        {"SPI.Irvak.R6CDMA",
         "TCP/IP - CDMA",
         {"Настройки соединения", "Настройки соединения/IP адрес 1",
          "Настройки соединения/IP адрес 2", "Настройки соединения/Порт (начало диапазона)",
          "Настройки соединения/Порт (окончание диапазона)",
          "Настройки соединения/Контроль подавления", "Основная сеть", "Основная сеть/Логин",
          "Основная сеть/Пароль", "Тестирование", "Тестирование/Период, сек."}},
        {"SPI.Irvak.L3.02",
         "DATA",
         {"Параметры соединения", "Параметры соединения/Протокол", "Основная сеть",
          "Основная сеть/Телефон 1", "Основная сеть/Телефон 2", "Резервная сеть",
          "Резервная сеть/Телефон 1", "Резервная сеть/Телефон 2"}},
        {"SPI.PV.02",
         "Транзит",
         {"Подключение 1", "Подключение 1/Адрес", "Подключение 1/Порт (начало диапазона)",
          "Подключение 1/Порт (окончание диапазона)", "Подключение 2", "Подключение 2/Адрес",
          "Подключение 2/Порт (начало диапазона)", "Подключение 2/Порт (окончание диапазона)",
          "Настройки соединения", "Настройки соединения/Период установки соединения, мин"}},
        {"SPI.PV.01",
         "TCP/IP - GPRS",
         {"Настройки соединения", "Настройки соединения/IP адрес 1",
          "Настройки соединения/IP адрес 2", "Настройки соединения/Порт (начало диапазона)",
          "Настройки соединения/Порт (окончание диапазона)", "Основная сеть", "Основная сеть/Логин",
          "Основная сеть/Пароль", "Основная сеть/Точка доступа", "Резервная сеть",
          "Резервная сеть/Логин", "Резервная сеть/Пароль", "Резервная сеть/Точка доступа",
          "Тестирование", "Тестирование/Период, сек."}},
        {"EXT.LN.01",
         "Линия ГТС",
         {"Общие настройки", "Общие настройки/Протокол обмена", "Общие настройки/Номер объекта",
          "Общие настройки/Скорость", "Параметры соединения", "Параметры соединения/Телефон 1",
          "Параметры соединения/Телефон 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typeId) + " " + c.channel);
        Open(c.typeId);
        SelectChannel(QString::fromUtf8(c.channel));
        EXPECT_EQ(GridRows(), c.rows);
        ExpectCaptionsFit();
    }
}

TEST_F(NotificationPageTest, ListRowsShowTheLabelOfTheStoredValueAndStoreTheChosenValue) {
    Open("SPI.Irvak.W6.01");
    // 2 is the stored value whose label the protocol row is expected to show.
    Device().SetParameterInt(6146, 2);
    SelectChannel("Линия ГТС");
    EXPECT_EQ(Shown("Общие настройки", "Протокол обмена"), "Протокол CONTACT ID");
    // A stored value that no label has shows the first label.
    EXPECT_EQ(Shown("Общие настройки", "Скорость"), "50 мс / 50 мс");
    PickInGrid(grid_, "Общие настройки", "Скорость", "100 мс / 100 мс");
    // The chosen label is stored as its plain value, "100", not as the label text.
    EXPECT_EQ(Parameter(6147), "100");
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{155});
}

TEST_F(NotificationPageTest, SelectingNoChannelEmptiesTheGrid) {
    Open("SPI.Irvak.R6");
    SelectChannel("VOICE");
    EXPECT_FALSE(GridRows().isEmpty());
    QTreeWidgetItem* voice = Channel("VOICE");
    // A Control-click on the selected row clears the selection. A plain click would keep the row
    // selected.
    QTest::mouseClick(Channels()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Channels()->visualItemRect(voice).center());
    ASSERT_FALSE(voice->isSelected());
    EXPECT_TRUE(GridRows().isEmpty());
    // Emptying the grid reports no write.
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(NotificationPageTest, AnAnswerReloadsThePageOnTheGuiThreadWithTheSelectedChannel) {
    Open("SPI.Irvak.L3.02");
    SelectChannel("SMS");
    // The SMS block as the device answers it, taken in on a job's worker thread.
    std::vector<uint8_t> answer(128, 0);
    answer[0] = 0xAA;
    answer[1] = 1;
    const std::string number = "+79990001122";
    std::copy(number.begin(), number.end(), answer.begin() + 16);
    // With true, the request runs through RunOnWorker. The status is read only after that returns,
    // and the checks below rely on the page having been refilled by then.
    ASSERT_EQ(AcceptAnswer(148, answer, true), kPluginStatusOk);

    // The answer sets the SMS check box, keeps SMS selected and puts the number into the grid.
    EXPECT_EQ(Channel("SMS")->checkState(0), Qt::Checked);
    EXPECT_TRUE(Channel("SMS")->isSelected());
    EXPECT_EQ(Shown("Основная сеть", "Телефон 1"), "+79990001122");
    // Only the block's channel byte is reported; filling the page reports nothing.
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{147});
}

// The editor is left open with "+7111" typed while the device value becomes "+7222" and an
// all-zero answer for 146 arrives.
TEST_F(NotificationPageTest, AReloadWhileARowIsEditedDropsTheEditAndWritesNothing) {
    Open("SPI.Irvak.L3.02");
    SelectChannel("SMS");
    ClickGridValue(grid_, "Основная сеть", "Телефон 1");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    TypeText(editor, "+7111");
    Device().SetParameterText(1793, "+7222");
    ASSERT_EQ(AcceptAnswer(146, std::vector<uint8_t>(256, 0), true), kPluginStatusOk);
    // Clicking the channel again ends the edit. The typed "+7111" must then be neither shown nor
    // stored.
    QTest::mouseClick(Channels()->viewport(), Qt::LeftButton, {},
                      Channels()->visualItemRect(Channel("SMS")).center());
    EXPECT_EQ(Shown("Основная сеть", "Телефон 1"), "+7222");
    EXPECT_EQ(Parameter(1793), "+7222");
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{145}) << "only the TCP/IP block's channel byte";
}

// A login is typed and 257 is set on the first object. ForgetCallbacks then discards the reports
// made so far.
TEST_F(NotificationPageTest, AttachingAnotherObjectFillsThePageWithoutReportingAnEdit) {
    Open("SPI.Irvak.W6.01");
    SelectChannel("TCP/IP - GPRS");
    TypeIntoGrid(grid_, "Основная сеть", "Логин", "first");
    Device().SetParameterText(257, "63");
    ForgetCallbacks();

    // The second object starts blank: empty rows and no checked channel. WriteCodes also checks
    // the object ID in each report, so a report still coming from the first object would fail the
    // test.
    OpenAnotherObject();
    EXPECT_EQ(Shown("Основная сеть", "Логин"), "");
    for (int i = 0; i < Channels()->topLevelItemCount(); ++i) {
        EXPECT_EQ(Channels()->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(NotificationPageTest, WithoutAnAttachedObjectAnEditChangesNothing) {
    Open("SPI.Irvak.R6");
    SelectChannel("DATA");
    // The reference is taken while the device is attached, so its parameters can still be read
    // after the page lets go of it.
    CDevice& detached = Device();
    Device().SetParameterText(257, "0");
    // Once the page has no device, both the typed phone and the check box click must leave 1281
    // and 257 as they were and report nothing.
    Pages().AttachDevice(nullptr);
    TypeIntoGrid(grid_, "Основная сеть", "Телефон 1", "123");
    ClickCheckBox("DATA");
    EXPECT_EQ(detached.GetParameterText(1281), "");
    EXPECT_EQ(detached.GetParameterText(257), "0");
    EXPECT_TRUE(WriteCodes().empty());
}

// EXT.PX has no channel list, so the grid is shown directly. Picking a label stores its value (2
// in 257) and typing a phone stores it in 515. Each edit reports write code 23.
TEST_F(NotificationPageTest, TheModulesSingleGridShowsTheirGroupsAndCorrectsTheTestPeriod) {
    Open("EXT.PX");
    EXPECT_EQ(Channels(), nullptr);
    PickInGrid(grid_, "Общие настройки", "Доставлять события", "Да (протокол CONTACT ID)");
    TypeIntoGrid(grid_, "Параметры соединения", "Телефон 2", "84951234567");
    EXPECT_EQ(Parameter(257), "2");
    EXPECT_EQ(Parameter(515), "84951234567");
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{23, 23}));

    // Reopening replaces the module and its pages. Open takes grid_ again and resets the write
    // log, so only the two edits below count.
    Open("EXT.ETHERNET");
    TypeIntoGrid(grid_, "Тестирование", "Период, сек.", "2");
    // The period is corrected here as well: "2" is shown and stored as "5".
    EXPECT_EQ(Shown("Тестирование", "Период, сек."), "5");
    EXPECT_EQ(Parameter(1025), "5");
    TypeIntoGrid(grid_, "Параметры протокола TCP/IP", "IP адрес шлюза", "192.168.0.1");
    EXPECT_EQ(Parameter(771), "192.168.0.1");
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{53, 53}));
}

}  // namespace
