// The channel page of the analogue-channel panel: numbers shown with three decimals and a point
// and parsed without the locale, each edit stored in its piece with command 81.
#include <QCheckBox>
#include <QLocale>

#include "PageFixture.h"

namespace {

// Column order of the channel table, which is also the order of the pieces in each stored value.
enum { kChannel, kMode, kPower, kEvents, kK, kB, kUpper, kLower };

class ChannelPageTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // a locale that writes decimal commas must change nothing
        previousLocale_ = QLocale();
        // German writes "2,5". The tests below expect points, so parsing and formatting must
        // ignore the default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Open("PKP.TOLB");
        list_ = Find<CEditableList>("id1015");
    }
    // The default locale is global, so it is restored or later tests would inherit German.
    void TearDown() override {
        QLocale::setDefault(previousLocale_);
        PageFixture::TearDown();
    }
    // Channel j lives in parameter 1282 + j; row 2 is 1284.
    std::string Channel(int j) { return Device().GetParameterText(1282 + j); }

    QLocale previousLocale_;
    CEditableList* list_ = nullptr;
};

TEST_F(ChannelPageTest, ChoiceColumnsAreAtLeast100PixelsAndFitTheirLongestChoice) {
    const struct {
        int column;
        const char* longest;
    } cases[] = {{kMode, "Автоматический"}, {kPower, "Выключен"}, {kEvents, "Не формировать"}};
    const QFontMetrics metrics(Table(list_)->font());
    for (const auto& c : cases) {
        EXPECT_GE(list_->GetColumnWidth(c.column), 100) << c.longest;
        // Strictly wider than the text plus 6 pixels, so the longest choice is not clipped.
        EXPECT_GT(list_->GetColumnWidth(c.column),
                  metrics.horizontalAdvance(QString::fromUtf8(c.longest)) + 6)
            << c.longest;
    }
    EXPECT_EQ(list_->GetColumnWidth(kK), 100);
}

TEST_F(ChannelPageTest, ShowsTheChannelsWithAPoint) {
    EXPECT_EQ(Pages().GetPageCount(), 1U);
    EXPECT_EQ(Pages().GetPage(0)->GetCaption(), "Настройка каналов");
    ASSERT_EQ(list_->GetRowCount(), 4);
    ASSERT_EQ(list_->GetColumnCount(), 8);
    const char* titles[] = {"Канал",    "Режим",    "Питание",       "Событие",
                            "Коэфф. К", "Коэфф. В", "Верхний порог", "Нижний порог"};
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(Table(list_)->horizontalHeaderItem(column)->text(), titles[column]);
    }
    EXPECT_EQ(list_->GetText(3, kChannel), "4");
    EXPECT_EQ(list_->GetText(0, kMode), "Ручной");
    EXPECT_EQ(list_->GetText(0, kPower), "Выключен");
    EXPECT_EQ(list_->GetText(0, kEvents), "Формировать");
    EXPECT_EQ(list_->GetText(0, kK), "1.000");
    EXPECT_EQ(list_->GetText(0, kUpper), "4.000");
    EXPECT_TRUE(Find<QCheckBox>("id1019")->isChecked());
    Device().SetParameterText(1283, "1;1;0;-2.5;1234.5678;0;0;");
    Reattach();
    EXPECT_EQ(list_->GetText(1, kMode), "Автоматический");
    EXPECT_EQ(list_->GetText(1, kK), "-2.500");
    // Three decimals round 1234.5678 up to 1234.568.
    EXPECT_EQ(list_->GetText(1, kB), "1234.568");
    EXPECT_TRUE(Edits().empty());
}

TEST_F(ChannelPageTest, EditsStoreTheirPieceWithTheChannelCommand) {
    TypeInto(list_, 0, kK, "2.5");
    // The pieces run mode;power;events;K;B;upper;lower, each followed by ";".
    EXPECT_EQ(Channel(0), "0;0;1;2.500;0.000;4.000;1.000;");
    EXPECT_EQ(list_->GetText(0, kK), "2.500");
    TypeInto(list_, 2, kLower, "-0.0004");
    // Rounding to three decimals keeps the sign, giving "-0.000".
    EXPECT_EQ(Channel(2), "0;0;1;1.000;0.000;4.000;-0.000;");
    TypeInto(list_, 3, kB, "1,5");  // a comma cannot be typed
    // The comma is refused, so "1,5" becomes 15.
    EXPECT_EQ(Channel(3), "0;0;1;1.000;15.000;4.000;1.000;");
    TypeInto(list_, 3, kUpper, "");
    EXPECT_EQ(Channel(3), "0;0;1;1.000;15.000;0.000;1.000;") << "no number stores 0.000";
    PickInCell(list_, 1, kMode, 1);
    PickInCell(list_, 1, kPower, 1);
    PickInCell(list_, 1, kEvents, 0);
    EXPECT_EQ(Channel(1), "1;1;0;1.000;0.000;4.000;1.000;");
    ClickBox(Find<QCheckBox>("id1019"));
    EXPECT_EQ(Device().GetParameterText(1281), "0");
    // Eight edits, one for each cell change and one for the check box, all with command 81.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>(8, {kObjectId, 81})));
}

TEST_F(ChannelPageTest, AnEditOfAPieceTheValueLacksIsLostAndTheCellShowsTheStoredValue) {
    // Only mode, power and events are present, so K has no piece to replace.
    Device().SetParameterText(1282, "1;0;1;");
    Reattach();
    TypeInto(list_, 0, kK, "3");
    EXPECT_EQ(Channel(0), "1;0;1;");
    EXPECT_EQ(list_->GetText(0, kK), "0.000");
    EXPECT_TRUE(Edits().empty());
}

}  // namespace
