// The PV-series pages: the channel page "Каналы связи" and, in PV-01, the connection times and
// the interface.
#include <QLabel>
#include <QLineEdit>

#include "PageTest.h"

namespace {

using PvPagesTest = PageTest;

TEST_F(PvPagesTest, TheConnectionTimesStoreTheTypedNumbers) {
    Open("SPI.PV.01");
    ShowTab(1);
    EXPECT_EQ(Tabs()->currentWidget()->objectName(), "CFrame_ConnectionTimes");
    ASSERT_NE(Edit(1011), nullptr);
    ASSERT_NE(Edit(1012), nullptr);
    EXPECT_EQ(Edit(1011)->text(), "300");
    EXPECT_EQ(Edit(1012)->text(), "60");
    // Any label other than the hold-time one must be the period label, so the tab holds just these
    // two labels, each bound to its own edit.
    for (const QLabel* label : Tabs()->currentWidget()->findChildren<QLabel*>()) {
        if (label->text() == "Время удержания, сек") {
            EXPECT_EQ(label->buddy(), Edit(1011));
        } else {
            EXPECT_EQ(label->text(), "Период установки, мин");
            EXPECT_EQ(label->buddy(), Edit(1012));
        }
    }

    RetypeEdit(1011, "120");
    EXPECT_EQ(Parameter(4102), "120");
    RetypeEdit(1011, "");
    EXPECT_EQ(Parameter(4102), "0") << "an empty edit stores 0";
    RetypeEdit(1012, "9x5");
    EXPECT_EQ(Edit(1012)->text(), "95") << "the edit takes digits only";
    EXPECT_EQ(Parameter(4103), "95");
    const std::vector<int32_t> codes = WriteCodes();
    ASSERT_FALSE(codes.empty());
    // Every callback so far carries write code 57, the code whose block is built below.
    EXPECT_EQ(std::ranges::count(codes, 57), static_cast<long>(codes.size()));

    std::vector<uint8_t> block;
    ASSERT_EQ(BuildBlock(57, block), kPluginStatusOk);
    // The whole block is compared, and the period 95 typed above sits in it.
    EXPECT_EQ(block, (std::vector<uint8_t>{3, 3, 60, 0, 0, 0, 95, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PvPagesTest, AttachingAnotherObjectRefillsTheEditsWithoutReporting) {
    Open("SPI.PV.01");
    ShowTab(1);
    RetypeEdit(1011, "7");
    // Callbacks are forgotten after the typed 7, so only the refill is checked; the new object's
    // defaults replace the text without any code-1 report.
    ForgetCallbacks();
    OpenAnotherObject();
    EXPECT_EQ(Edit(1011)->text(), "300");
    EXPECT_EQ(Edit(1012)->text(), "60");
    EXPECT_TRUE(WriteCodes().empty());
}

TEST_F(PvPagesTest, EachModelHasItsTabs) {
    Open("SPI.PV.02");
    ASSERT_EQ(Tabs()->count(), 1);
    EXPECT_EQ(Tabs()->tabText(0), "Каналы связи");
    // Opening PV-01 after PV-02 in the same test also checks that the tab set is rebuilt for the
    // second model.
    Open("SPI.PV.01");
    ASSERT_EQ(Tabs()->count(), 3);
    EXPECT_EQ(Tabs()->tabText(0), "Каналы связи");
    EXPECT_EQ(Tabs()->tabText(1), "Временные параметры соединения");
    EXPECT_EQ(Tabs()->tabText(2), "Интерфейс");
}

}  // namespace
