// The loop page of the control panels, typed into as a user would: every edit of a row stores the
// loop value with the row's command, the delay never goes below 1, and the first loop number is
// picked from the free windows.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "PageFixture.h"
#include "panel/pages/LoopPage.h"
#include "widgets/CheckImageListBox.h"

namespace {

// Column indices of the loop table, in the order the tests pass them to the list helpers; kFlags -
// kNumber = 3 is also the number of Right presses from the first column to the flag column.
enum { kNumber, kType, kStrategy, kFlags };
// Indices in the panels' flag check list: ticked options 0 to 3 are stored as bits 0 to 3 (kDelay
// alone gives 2), while kSilent is written as bit 5 (32) and read from either bit 4 or bit 5, as
// the tests below show.
enum Flag { kFast, kDelay, kAutoArm, kAllDay, kSilent };

// Opens a model's pages and keeps the loop table, so each test can edit it through the fixture's
// input helpers and read the stored text back from the device.
class LoopPageTest : public PageFixture {
protected:
    // Must run before a test touches list_, which stays null until the table is looked up here.
    void OpenLoops(const std::string& typeId) {
        Open(typeId);
        list_ = Find<CEditableList>("id1009");
    }
    // Stored text of loop row i, from parameter 259 upward, so row 2 is parameter 261; piece 0 is
    // the type, piece 1 the flags of a security loop or the strategy of a fire loop, and piece 2 a
    // number kept as it is.
    std::string Loop(int i) { return Device().GetParameterText(259 + i); }

    // Answers the next modal dialog with `answer` once it is shown.
    static void AnswerNextDialog(const std::function<void(QDialog*)>& answer) {
        // singleShot(0) fires only once an event loop runs, and the click that opens a modal
        // dialog blocks inside the dialog's own loop, so call this before that click and the
        // answer runs while the dialog is up.
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A fatal assertion inside the lambda leaves only the lambda, so the test goes on
            // after the failure.
            ASSERT_NE(dialog, nullptr) << "no modal dialog";
            answer(dialog);
        });
    }

    // Renders the row's first-column icon at 32 by 32, so icons can be compared pixel for pixel
    // with QImage equality; a row with no icon gives a null image.
    QImage RowIcon(int row) const {
        return Table(list_)->item(row, 0)->icon().pixmap(32, 32).toImage();
    }

    // Loop table found by OpenLoops; null before it.
    CEditableList* list_ = nullptr;
};

// Three loop rows, start 8 and delay 45 are set and reloaded; the start is shown one higher, so
// stored 8 puts 9 on row 0 and 16 on row 7 of the eight rows.
TEST_F(LoopPageTest, LoadingShowsTheLoopsAndWritesNothing) {
    OpenLoops("PKP.Irvak.R6");
    Device().SetParameterText(259, "0;34;0;;");
    Device().SetParameterText(260, "1;2;;;");
    Device().SetParameterText(261, "0;16;5;;");
    Device().SetParameterText(258, "8");
    Device().SetParameterText(257, "45");
    Reattach();
    ASSERT_EQ(list_->GetRowCount(), 8);
    EXPECT_EQ(list_->GetText(0, kNumber), "9");
    EXPECT_EQ(list_->GetText(7, kNumber), "16");
    EXPECT_EQ(Find<QLineEdit>("id1018")->text(), "9");
    EXPECT_EQ(Find<QLineEdit>("id1017")->text(), "45");
    EXPECT_EQ(list_->GetText(0, kType), "Охранный");
    // Piece 1 of "0;34" is 34 = 2 + 32: the kDelay bit plus bit 5 for kSilent.
    EXPECT_EQ(list_->GetCheckedOptions(0, kFlags), (QList<int>{kDelay, kSilent}));
    // A security loop has no strategy editor; only fire loops get one.
    EXPECT_EQ(list_->GetCellEditor(0, kStrategy), EListCell::None);
    EXPECT_EQ(list_->GetText(1, kType), "Пожарный");
    EXPECT_EQ(list_->GetText(1, kStrategy), "Тепловой");
    EXPECT_EQ(list_->GetCheckedOptions(1, kFlags), QList<int>{});
    // Row 2 holds 16, bit 4 alone, which is read as kSilent as well.
    EXPECT_EQ(list_->GetCheckedOptions(2, kFlags), QList<int>{kSilent}) << "bit 4 ticks it too";
    EXPECT_NE(RowIcon(0), RowIcon(1)) << "security and fire loops have their own icons";
    EXPECT_FALSE(RowIcon(0).isNull());
    EXPECT_EQ(RowIcon(0), RowIcon(2));
    // Loading alone records no edit and leaves both the loop text and the delay as they were set.
    EXPECT_TRUE(Edits().empty());
    EXPECT_EQ(Loop(0), "0;34;0;;") << "nothing rewritten";
    EXPECT_EQ(Device().GetParameterText(257), "45");
}

TEST_F(LoopPageTest, TickedFlagsAreStoredAsTheirBits) {
    OpenLoops("PKP.Irvak.R6");
    // On a fresh row, ticking kDelay and kSilent gives 2 + 32 = 34.
    ToggleOptions(list_, 0, kFlags, {kDelay, kSilent});
    EXPECT_EQ(Loop(0), "0;34;0;;");
    // Clicks toggle, so kSilent goes off while kFast, kAutoArm and kAllDay go on beside kDelay: 1
    // + 2 + 4 + 8 = 15.
    ToggleOptions(list_, 0, kFlags, {kFast, kAutoArm, kAllDay, kSilent});
    EXPECT_EQ(Loop(0), "0;15;0;;");
    // Each commit of the flag list records one edit pair, so two commits give two {12, 1} entries.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{12, 1}, {12, 1}}));
}

TEST_F(LoopPageTest, TheFlagsAreTickedWithTheKeyboardAlone) {
    OpenLoops("PKP.Irvak.R6");
    QTableWidget* table = Table(list_);
    table->setFocus();
    table->setCurrentCell(0, kNumber);
    // Three Right presses move from the number column to the flag column.
    for (int column = kNumber; column < kFlags; ++column) {
        Press(table, Qt::Key_Right);
    }
    // F2 opens the cell's check list without a mouse, and the list must take focus for the keys
    // below to reach it.
    Press(table, Qt::Key_F2);
    auto* box = list_->findChild<CCheckImageListBox*>();
    ASSERT_TRUE(box != nullptr && box->isVisible()) << "F2 opens the flag list";
    ASSERT_TRUE(box->hasFocus());
    Press(box, Qt::Key_Down);  // "Задержка"
    // Space ticks the option that has focus.
    Press(box, Qt::Key_Space);
    // kSilent - kDelay = 3 Down presses move from the delay option to the silent one.
    for (int option = kDelay; option < kSilent; ++option) {
        Press(box, Qt::Key_Down);
    }
    Press(box, Qt::Key_Space);
    // Return commits the ticks: 2 + 32 = 34, with a single recorded edit.
    Press(box, Qt::Key_Return);
    EXPECT_EQ(Loop(0), "0;34;0;;");
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{12, 1}}));
}

TEST_F(LoopPageTest, ASilentAlarmStoredAsBitFourIsStoredAsBitFiveOnTheNextEdit) {
    OpenLoops("PKP.Irvak.R6");
    Device().SetParameterText(261, "0;16;7;;");
    Reattach();
    // Row 2 holds 16, read as kSilent; ticking kFast writes 1 + 32 = 33, so the silent flag moves
    // from bit 4 to bit 5 while piece 2 stays 7.
    ToggleOptions(list_, 2, kFlags, {kFast});
    EXPECT_EQ(Loop(2), "0;33;7;;") << "piece 2 is kept as a number";
}

TEST_F(LoopPageTest, ChangingTheTypeResetsTheAttribute) {
    OpenLoops("PKP.Irvak.R6");
    Device().SetParameterText(259, "0;15;3;x;");
    Reattach();
    // Entry 1 of the type combo makes the row a fire loop: piece 1 is reset to 0, piece 2 keeps 3,
    // and the piece "x" is dropped, giving "1;0;3;;".
    PickInCell(list_, 0, kType, 1);
    EXPECT_EQ(Loop(0), "1;0;3;;");
    EXPECT_EQ(list_->GetCellEditor(0, kStrategy), EListCell::Combo);
    EXPECT_EQ(list_->GetText(0, kStrategy), "Дымовой, без перезапроса");
    EXPECT_EQ(list_->GetCheckedOptions(0, kFlags), QList<int>{});
    EXPECT_NE(RowIcon(0), RowIcon(1)) << "the row icon follows the type";

    // Entry 3 of the strategy combo stores 3 in piece 1.
    PickInCell(list_, 0, kStrategy, 3);
    EXPECT_EQ(Loop(0), "1;3;3;;");
    EXPECT_EQ(list_->GetText(0, kStrategy), "Ручной извещатель");

    // Back to security, piece 1 is reset again, the flag column gets its check list back and the
    // strategy column loses its editor.
    PickInCell(list_, 0, kType, 0);
    EXPECT_EQ(Loop(0), "0;0;3;;");
    EXPECT_EQ(list_->GetCellEditor(0, kStrategy), EListCell::None);
    EXPECT_EQ(list_->GetCellEditor(0, kFlags), EListCell::CheckList);
}

TEST_F(LoopPageTest, AFireLoopKeepsItsStrategyWhenAnotherCellOfItsRowIsEdited) {
    OpenLoops("PKP.Irvak.R6");
    Device().SetParameterText(260, "1;2;;;");
    Reattach();
    // Committing the flag list with nothing toggled still writes the row; fire strategy 2 is kept
    // and the empty piece 2 is written as 0.
    ToggleOptions(list_, 1, kFlags, {});
    EXPECT_EQ(Loop(1), "1;2;0;;");
}

TEST_F(LoopPageTest, TheDelayNeverGoesBelowOne) {
    OpenLoops("PKP.Irvak.R6");
    auto* delay = Find<QLineEdit>("id1017");
    delay->setFocus();
    delay->selectAll();
    // Deleting the whole text is answered at once with 1, which is also stored.
    QTest::keyClick(delay, Qt::Key_Delete);
    EXPECT_EQ(delay->text(), "1") << "a cleared edit shows 1 at once";
    EXPECT_EQ(Device().GetParameterText(257), "1");
    delay->selectAll();
    // Typing 0 over the selection leaves the floor, 1.
    QTest::keyClicks(delay, "0");
    EXPECT_EQ(delay->text(), "1");
    // Typing after the 1 appends, so "20" makes 120.
    QTest::keyClicks(delay, "20");
    EXPECT_EQ(delay->text(), "120");
    EXPECT_EQ(Device().GetParameterText(257), "120");
    delay->selectAll();
    // The minus sign and the letter are refused, leaving only 5.
    QTest::keyClicks(delay, "-x5");
    EXPECT_EQ(delay->text(), "5") << "digits only";
    delay->selectAll();
    // 99999 is beyond 16 bits and is held at 65535, which is 2^16 - 1.
    QTest::keyClicks(delay, "99999");
    EXPECT_EQ(delay->text(), "65535") << "the delay travels as 16 bits";
    EXPECT_EQ(Device().GetParameterText(257), "65535");
    // Every edit made through the delay field is {12, 1}; if none were recorded, this loop checks
    // nothing.
    for (const auto& edit : Edits()) {
        EXPECT_EQ(edit, (std::pair<int32_t, int32_t>{12, 1}));
    }
}

TEST_F(LoopPageTest, TheStartNumberIsPickedFromTheFreeWindows) {
    OpenLoops("PKP.Irvak.R6");
    std::vector<uint8_t> siblings;
    // Numbers already used by sibling devices, as the host will answer them; in stored numbers, 11
    // to 18 is the first run of eight free ones after 10.
    for (int32_t used : {0, 1, 2, 3, 4, 5, 6, 7, 10}) {
        // Each number is packed as four bytes, lowest byte first, so 10 becomes 10, 0, 0, 0.
        for (int b = 0; b < 4; ++b) {
            siblings.push_back(static_cast<uint8_t>(used >> (8 * b)));
        }
    }
    host_.SetAnswer(3, siblings);
    QStringList offered;
    AnswerNextDialog([&offered](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "CSelectNumberDlg");
        EXPECT_EQ(dialog->windowTitle(), "Выбор начального номера");
        auto* combo = dialog->findChild<QComboBox*>("id1020");
        ASSERT_NE(combo, nullptr);
        // No entry is preselected, because the current start, 0, is used by a sibling.
        EXPECT_EQ(combo->currentIndex(), -1) << "the current start 0 is not free";
        for (int i = 0; i < combo->count(); ++i) {
            offered.append(combo->itemText(i));
        }
        // Chooses the first offered start, shown as 12, which OK then accepts.
        PickInList(combo, 0);
        QTest::mouseClick(dialog->findChild<QPushButton*>("id1"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("id1019"), Qt::LeftButton);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), "12") << "the first free window of 8 starts after 10";
    EXPECT_EQ(offered.last(), "248");
    // The chosen 12 is stored as 11, the same one-higher display as in the load test, and rows 0
    // to 7 are renumbered 12 to 19.
    EXPECT_EQ(Device().GetParameterText(258), "11");
    EXPECT_EQ(Find<QLineEdit>("id1018")->text(), "12");
    EXPECT_EQ(list_->GetText(0, kNumber), "12");
    EXPECT_EQ(list_->GetText(7, kNumber), "19");
    // Setting the start records a single edit pair, {12, -1}, unlike the pairs of row edits.
    EXPECT_EQ(Edits(), (std::vector<std::pair<int32_t, int32_t>>{{12, -1}}));
}

TEST_F(LoopPageTest, OkWithoutAStartAsksForOneAndCancelChangesNothing) {
    OpenLoops("PKP.Irvak.R3.02");
    host_.SetAnswer(3, {0, 0, 0, 0});  // a sibling uses 0, so the current start is not offered
    // OK with no start chosen shows a message and keeps the dialog open; Cancel then closes it.
    AnswerNextDialog([](QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("id1"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        QTest::mouseClick(dialog->findChild<QPushButton*>("id2"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>("id1019"), Qt::LeftButton);
    // The fixture's answerer records the message and answers Ok without showing a box; the caption
    // is empty.
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_EQ(messages_[0].text, "Выберите номер шлейфа");
    EXPECT_EQ(messages_[0].caption, "");
    // After Cancel, the fresh device's start is still empty and no edit is recorded.
    EXPECT_EQ(Device().GetParameterText(258), "");
    EXPECT_TRUE(Edits().empty());
}

// What differs between the models' loop pages.
struct VariantCase {
    // Model id passed to OpenLoops; its dots become underscores in the test's name.
    const char* typeId;
    // Expected number of loop rows.
    int rows;
    // Expected entries of the type combo, in order.
    QStringList types;
    // Expected header text of the first column.
    const char* numberTitle;
    // Expected width of the strategy column; 0 for the model whose start field is hidden.
    int strategyWidth;
    // Object name of the delay field, which differs between models.
    const char* delayEdit;
    // Object name of the start field, which is read-only on every model.
    const char* startEdit;
    // Whether the start field is visible.
    bool startShown;
    // Strategy text shown for the stored fire loop "1;0;;;".
    const char* firstStrategy;
    // Text of the last entry in the flag check list.
    const char* lastFlag;
};

// One case per model; each becomes its own test through INSTANTIATE_TEST_SUITE_P below.
const VariantCase kVariants[] = {
    {"PKP.Irvak.R6.02",
     8,
     {"Охранный", "Пожарный"},
     "Шлейф",
     200,
     "id1017",
     "id1018",
     true,
     "Дымовой, без перезапроса",
     "Тихая тревога"},
    {"PKP.Irvak.R3.03",
     4,
     {"Охранный", "Пожарный"},
     "Шлейф",
     200,
     "id1017",
     "id1018",
     true,
     "Дымовой, без перезапроса",
     "Тихая тревога"},
    {"PKP.DRV.05.02",
     8,
     {"Охранный", "Пожарный"},
     "Шлейф",
     200,
     "id1004",
     "id1018",
     true,
     "Дымовой, без перезапроса",
     "Тихая тревога"},
    {"PKP.Irvak.N3",
     4,
     {"Охранный"},
     "Шлейф",
     200,
     "id1016",
     "id1017",
     true,
     "Дымовой (2), без перезапроса",
     "Тихая тревога"},
    {"PKP.Irvak.L3.02",
     4,
     {"Охранный ПЦН", "Пожарный ПЦН"},
     "Цифровой вход",
     0,
     "id1016",
     "id1017",
     false,
     "Дымовой, без перезапроса",
     "Инверсия"},
};

// Reuses LoopPageTest's helpers, with a VariantCase as the test parameter.
class LoopPageVariants : public LoopPageTest, public testing::WithParamInterface<VariantCase> {};

TEST_P(LoopPageVariants, ShowTheModelsTable) {
    const VariantCase& c = GetParam();
    OpenLoops(c.typeId);
    EXPECT_EQ(list_->GetRowCount(), c.rows);
    EXPECT_EQ(Table(list_)->horizontalHeaderItem(0)->text(), c.numberTitle);
    EXPECT_EQ(list_->GetColumnWidth(kStrategy), c.strategyWidth);
    EXPECT_NE(Find<QLineEdit>(c.delayEdit), nullptr);
    EXPECT_EQ(Find<QLineEdit>(c.startEdit)->isVisible(), c.startShown);
    EXPECT_EQ(Find<QLineEdit>(c.startEdit)->isReadOnly(), true);

    // The double click opens the type combo, which takes focus; Escape closes it without a write.
    DoubleClickCell(list_, 1, kType);
    auto* types = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) {
        shown.append(types->itemText(i));
    }
    EXPECT_EQ(shown, c.types);
    Press(types, Qt::Key_Escape);

    // A fire loop with strategy 0 is stored so that the text of strategy 0 can be checked.
    Device().SetParameterText(259, "1;0;;;");
    Reattach();
    EXPECT_EQ(list_->GetText(0, kStrategy), c.firstStrategy) << "a stored fire loop";
    // The flag list is opened on row 2, a security row, and its last item is compared.
    DoubleClickCell(list_, 2, kFlags);
    auto* box = list_->findChild<CCheckImageListBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->item(box->count() - 1)->text(), c.lastFlag);
    Press(box, Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Models, LoopPageVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<VariantCase>& info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // the dots of the model id are replaced.
                             std::string name = info.param.typeId;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(LoopPageTest, TheDigitalInputsWriteTheSumOfTheTickedValues) {
    OpenLoops("PKP.Irvak.L3");
    // Ticking options 0 and 3 writes 18, not the 1 + 8 = 9 of the panels' bits, so each input
    // option carries its own value.
    ToggleOptions(list_, 3, kFlags, {0, 3});
    EXPECT_EQ(Loop(3), "0;18;0;;");
    EXPECT_EQ(list_->GetText(3, kFlags), "Задержка, Инверсия");
    // This model shows no start button.
    EXPECT_FALSE(Find<QPushButton>("id1018")->isVisible());
}

}  // namespace
