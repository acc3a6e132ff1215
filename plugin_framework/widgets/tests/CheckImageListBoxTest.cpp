// The check-list box as the editable list opens it below a cell: option states, size, toggling
// by clicks and keys, the states as a screen reader reads them, and the notice that ends the edit
// with its key.
#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include "WidgetTest.h"
#include "widgets/CheckImageListBox.h"

namespace {

const QStringList kFlags = {"65 мс", "Задержка", "Автовзятие", "Круглосуточный"};
const QStringList kTenOptions = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
constexpr int kCellHeight = 22;
// A cell 22 pixels high whose bottom row is y = 61, so the box is expected to open at y = 62.
const QRect kCell(10, 40, 200, kCellHeight);

class CheckImageListBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        host_->setGeometry(0, 0, 400, 400);
        host_->setFocusPolicy(Qt::StrongFocus);
        outside_->setGeometry(0, 450, 200, 30);
        ShowWindow();
    }

    void Open(int item, int subItem, const QStringList& texts, const QList<int>& checked) {
        // Each Open shows the box again over the same cell; `item` and `subItem` come back in the
        // EditEnded arguments.
        ASSERT_TRUE(box_->Show(host_, item, subItem, kCell, {}, checked, texts));
    }

    // The centre of option `n` as it is shown now.
    QPoint OptionCentre(int n) const { return box_->visualItemRect(box_->item(n)).center(); }

    QWidget* host_ = new QWidget(&window_);
    QLineEdit* outside_ = new QLineEdit(&window_);
    // A child of host_, so ending the edit gives the focus back to host_, while outside_ lets the
    // box lose the focus to a click.
    CCheckImageListBox* box_ = new CCheckImageListBox(host_);
    // Created after box_ because members are built in their declared order, so the spy watches a
    // live box.
    QSignalSpy ended_{box_, &CCheckImageListBox::EditEnded};
};

TEST_F(CheckImageListBoxTest, FourOptionsShowTheirStatesInABoxFourCellsHigh) {
    Open(2, 3, kFlags, {0, 3});
    using States = QList<int>;
    EXPECT_EQ(box_->GetStates(),
              (States{CCheckImageListBox::kChecked, CCheckImageListBox::kUnchecked,
                      CCheckImageListBox::kUnchecked, CCheckImageListBox::kChecked}));
    // The same states as their raw values: 2 for checked, 1 for unchecked.
    EXPECT_EQ(box_->GetStates(), (States{2, 1, 1, 2}));
    // Width 200 at x = 10, y = 62, four rows of 22 pixels plus the frame above and below.
    EXPECT_EQ(box_->geometry(), QRect(kCell.left(), kCell.bottom() + 1, kCell.width(),
                                      4 * kCellHeight + 2 * box_->frameWidth()));
    EXPECT_EQ(box_->viewport()->height(), 4 * kCellHeight);
    EXPECT_FALSE(box_->verticalScrollBar()->isVisible());
    EXPECT_TRUE(box_->isVisible());
    EXPECT_TRUE(box_->hasFocus());
    EXPECT_EQ(box_->GetItem(), 2);
    EXPECT_EQ(box_->GetSubItem(), 3);
}

TEST_F(CheckImageListBoxTest, TenOptionsShowSixAndScrollToTheRest) {
    Open(0, 1, kTenOptions, {});
    // Ten options cap the box at six rows (132 pixels plus frames), and the rest are reached by
    // scrolling.
    EXPECT_EQ(box_->height(), 6 * kCellHeight + 2 * box_->frameWidth());
    EXPECT_TRUE(box_->verticalScrollBar()->isVisible());
    EXPECT_GT(box_->verticalScrollBar()->maximum(), 0);

    // Scrolled to the end, the bottom row is the tenth option: the row under a click counts
    // from the top option shown.
    Press(box_, Qt::Key_End);
    // Half a row up from the viewport's bottom edge is the middle of the last shown row, which is
    // index 9 once End has scrolled.
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {},
                      QPoint(50, box_->viewport()->height() - kCellHeight / 2));
    EXPECT_EQ(box_->GetCheckedIndices(), QList<int>{9});
}

TEST_F(CheckImageListBoxTest, AClickTogglesAndADoubleClickComesBackToTheFirstState) {
    Open(0, 3, kFlags, {0, 3});
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OptionCentre(1));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OptionCentre(3));
    // Checked {0, 3} starts as {2, 1, 1, 2}; clicks on 1 and 3 turn it into {2, 2, 1, 1}.
    EXPECT_EQ(box_->GetStates(), (QList<int>{2, 2, 1, 1}));

    // Each double click toggles twice, so options 0 and 2 come back to where they were.
    DoubleClick(box_->viewport(), OptionCentre(0));
    DoubleClick(box_->viewport(), OptionCentre(2));
    EXPECT_EQ(box_->GetStates(), (QList<int>{2, 2, 1, 1}));
    EXPECT_EQ(ended_.count(), 0) << "clicks do not end the edit";
    EXPECT_TRUE(box_->isVisible());
}

TEST_F(CheckImageListBoxTest, ArrowKeysAndTheSpaceBarToggleOptionsAsAScreenReaderReadsThem) {
    Open(0, 3, kFlags, {0});
    Press(box_, Qt::Key_Space);  // the first option is the current one
    Press(box_, Qt::Key_Down);
    Press(box_, Qt::Key_Down);
    Press(box_, Qt::Key_Space);
    // From {2, 1, 1, 1}, Space unchecks option 0, two Downs reach option 2, and Space checks it.
    EXPECT_EQ(box_->GetStates(), (QList<int>{1, 1, 2, 1}));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OptionCentre(1));
    // The click checked option 1 and made it current, so Down reaches option 2 and Space unchecks
    // it: {1, 2, 1, 1}.
    Press(box_, Qt::Key_Down);  // on from the option clicked
    Press(box_, Qt::Key_Space);
    EXPECT_EQ(box_->GetStates(), (QList<int>{1, 2, 1, 1}));
    EXPECT_EQ(ended_.count(), 0) << "keys that toggle do not end the edit";

    QAccessibleTableInterface* options =
        QAccessible::queryAccessibleInterface(box_)->tableInterface();
    ASSERT_NE(options, nullptr);
    for (int n = 0; n < kFlags.size(); ++n) {
        QAccessibleInterface* option = options->cellAt(n, 0);
        ASSERT_NE(option, nullptr) << n;
        EXPECT_EQ(option->text(QAccessible::Name), kFlags[n]);
        EXPECT_TRUE(option->state().checkable) << n;
        // Only option 1 is left checked after the toggles above.
        EXPECT_EQ(option->state().checked, n == 1) << n;
    }
}

TEST_F(CheckImageListBoxTest, TabEnterAndEscapeEndTheEditWithTheirKey) {
    const struct {
        Qt::Key key;
        int endingKey;
    } cases[] = {
        {Qt::Key_Tab, kEndingKeyTab},       {Qt::Key_Backtab, kEndingKeyTab},
        {Qt::Key_Return, kEndingKeyEnter},  {Qt::Key_Enter, kEndingKeyEnter},
        {Qt::Key_Escape, kEndingKeyEscape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endingKey);
        // The spy is cleared and the box reopened for each key, so every case counts one notice.
        ended_.clear();
        Open(5, 3, kFlags, {1});
        QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OptionCentre(2));
        Press(box_, c.key);
        ASSERT_EQ(ended_.count(), 1);
        // Tab and Backtab end with the same key, and so do Return and Enter.
        EXPECT_EQ(ended_[0], (QList<QVariant>{5, 3, c.endingKey}));
        EXPECT_EQ(box_->GetEndingKey(), c.endingKey);
        EXPECT_FALSE(box_->isVisible());
        EXPECT_TRUE(host_->hasFocus()) << "the focus goes back to the parent";
        // Option 1 from Open and option 2 from the click stay checked after the box hides.
        EXPECT_EQ(box_->GetCheckedIndices(), (QList<int>{1, 2})) << "the owner reads them now";
    }
}

TEST_F(CheckImageListBoxTest, ANextEditEndedByAClickOutsideCarriesNoKey) {
    Open(1, 3, kFlags, {});
    Press(box_, Qt::Key_Return);
    Open(2, 3, kFlags, {});
    QTest::mouseClick(outside_, Qt::LeftButton);
    ASSERT_EQ(ended_.count(), 2);
    EXPECT_EQ(ended_[0], (QList<QVariant>{1, 3, kEndingKeyEnter}));
    // The Enter of the first edit is not carried into the second, which ends by losing the focus
    // to outside_.
    EXPECT_EQ(ended_[1], (QList<QVariant>{2, 3, kEndingKeyNone}));
    EXPECT_TRUE(outside_->hasFocus());
    EXPECT_FALSE(box_->isVisible());
}

TEST_F(CheckImageListBoxTest, DismissingOrShowingAgainSendsNothing) {
    Open(1, 3, kFlags, {0});
    Open(2, 3, kTenOptions, {4});
    // Showing again replaces the options and sends no notice for the edit it replaces.
    EXPECT_EQ(box_->GetStates().size(), 10) << "the earlier options are gone";
    box_->Dismiss();
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(ended_.count(), 0);
    // Without a parent Show refuses and returns false.
    EXPECT_FALSE(box_->Show(nullptr, 0, 0, kCell, {}, {}, kFlags));
}

}  // namespace
