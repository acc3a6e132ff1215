// The page "Интерфейс": "SPI.Irvak.L3.02" presets the line of the radio system chosen as the
// protocol without reporting the presets; "SPI.PV.01" stores what is chosen.
#include <QTreeWidget>

#include "PageTest.h"
#include "transmitter/pages/Frame_Interface.h"
#include "widgets/PropertyGrid.h"

namespace {

// The one category that holds every row of the interface grid.
const QString kGroup = "Параметры интерфейса";

class InterfacePageTest : public PageTest {
protected:
    // The grid is kept after the tab is shown, for the row lookups below.
    void Open(std::string_view typeId, int tab) {
        PageTest::Open(typeId);
        ShowTab(tab);
        grid_ = Page<CFrame_Interface>(tab).GetGrid();
    }
    QString Shown(const QString& caption) const {
        QTreeWidgetItem* row = GridRow(grid_, kGroup, caption);
        // A missing row reads "<no row>" so that a failed comparison names the problem.
        return row != nullptr ? row->text(1) : QStringLiteral("<no row>");
    }
    // Flattens the grid's tree two levels deep: each category caption, then the captions of its
    // rows, in order.
    QStringList Captions() const {
        QStringList captions;
        QTreeWidget* tree = GridTree(grid_);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            captions.append(tree->topLevelItem(i)->text(0));
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
                captions.append(tree->topLevelItem(i)->child(j)->text(0));
            }
        }
        return captions;
    }

    CPropertyGrid* grid_ = nullptr;
};

TEST_F(InterfacePageTest, ChoosingARadioSystemPresetsItsLineWithoutFurtherReports) {
    Open("SPI.Irvak.L3.02", 2);
    EXPECT_EQ(Captions(), (QStringList{kGroup, "Протокол", "Скорость", "Биты данных", "Четность",
                                       "Стоповые биты", "Таймаут приема/передачи, мс"}));
    const struct {
        const char* protocol;
        const char* stored;
        const char* speed;
    } cases[] = {{"Стрелец", "11", "57600"}, {"Астра", "10", "4800"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        // Each case starts from line values that differ from every preset, so each preset it
        // stores can be seen.
        Device().ImportParameters("5377=0\r\n5378=9600\r\n5379=7\r\n5380=2\r\n5381=2\r\n");
        ASSERT_EQ(Attach(), kPluginStatusOk);
        // Dropping the reports made by Attach leaves only those caused by the pick.
        ForgetCallbacks();
        PickInGrid(grid_, kGroup, "Протокол", QString::fromUtf8(c.protocol));
        // "Стрелец" is stored as 11 and "Астра" as 10, with speeds 57600 and 4800.
        EXPECT_EQ(Parameter(5377), c.stored);
        EXPECT_EQ(Parameter(5378), c.speed);
        EXPECT_EQ(Parameter(5379), "8");
        EXPECT_EQ(Parameter(5381), "0");
        EXPECT_EQ(Parameter(5380), "0");
        // The pick reports the protocol once under 157; the five presets it sets are stored but
        // not reported.
        EXPECT_EQ(WriteCodes(), std::vector<int32_t>{157});
        EXPECT_EQ(Shown("Скорость"), c.speed);
        EXPECT_EQ(Shown("Биты данных"), "8");
        // Stop bits are stored as 0 but shown by that value's label, "1".
        EXPECT_EQ(Shown("Стоповые биты"), "1") << "the label of the stored value";
        EXPECT_EQ(Shown("Четность"), "Нет");
    }
}

TEST_F(InterfacePageTest, SwitchingTheRadioSystemOffChangesOnlyTheProtocol) {
    Open("SPI.Irvak.L3.02", 2);
    Device().ImportParameters("5377=11\r\n5378=19200\r\n5379=7\r\n5380=1\r\n5381=2\r\n");
    ASSERT_EQ(Attach(), kPluginStatusOk);
    ForgetCallbacks();
    // "Выключен" stores 0 and sets no presets, so the other line values stay as imported.
    PickInGrid(grid_, kGroup, "Протокол", "Выключен");
    EXPECT_EQ(Parameter(5377), "0");
    EXPECT_EQ(Parameter(5378), "19200");
    EXPECT_EQ(Parameter(5379), "7");
    EXPECT_EQ(Parameter(5380), "1");
    EXPECT_EQ(Parameter(5381), "2");
    EXPECT_EQ(WriteCodes(), std::vector<int32_t>{157});

    // The timeout row still stores typed values after the protocol is switched off.
    TypeIntoGrid(grid_, kGroup, "Таймаут приема/передачи, мс", "500");
    EXPECT_EQ(Parameter(5382), "500");
}

TEST_F(InterfacePageTest, PvSeriesStoresTheChosenLineSettings) {
    Open("SPI.PV.01", 2);
    EXPECT_EQ(Captions(),
              (QStringList{kGroup, "Скорость", "Биты данных", "Четность", "Стоповые биты"}));
    PickInGrid(grid_, kGroup, "Скорость", "19200");
    PickInGrid(grid_, kGroup, "Стоповые биты", "2");
    PickInGrid(grid_, kGroup, "Четность", "Чет");
    EXPECT_EQ(Parameter(5378), "19200");
    EXPECT_EQ(Parameter(5381), "2");
    EXPECT_EQ(Parameter(5380), "2");
    // Without presets, each of the three picks reports once under 55.
    EXPECT_EQ(WriteCodes(), (std::vector<int32_t>{55, 55, 55}));
    std::vector<uint8_t> block;
    ASSERT_EQ(BuildBlock(55, block), kPluginStatusOk);
    // Speed 19200 travels little-endian as 0x00, 0x4B (0x4B00 = 19200), after the data bits 8 and
    // the 2s stored for parity and stop bits.
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 8, 2, 2, 0x00, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
