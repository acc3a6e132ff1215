// The editable list driven as a user drives it: cells opened by double clicks, F2 and Tab,
// typed into, picked from and ended with Tab, Enter, Escape or a click elsewhere. Every ended
// edit is announced once with its cell and key; calls of the program announce nothing.
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "WidgetTest.h"
#include "widgets/EditableList.h"
#include "widgets/ImageBar.h"

namespace {

// Fills a 32 by 32 pixmap with one colour, so every icon is non-null and the row-icon check in the
// silent-setters test can tell it was set.
QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The data of each type equals its position, so a handler that asks for index 1 and a test that
// expects data 1 mean the same entry.
const QList<CListChoice> kTypes = {{"Охранный", 0}, {"Пожарный", 1}};
// Four strategies whose data also equal their positions, so picking index 2 must give both
// GetComboIndex and GetComboData 2.
const QList<CListChoice> kStrategies = {{"Дымовой, без перезапроса", 0},
                                        {"Дымовой, c перезапросом", 1},
                                        {"Тепловой", 2},
                                        {"Ручной извещатель", 3}};
// Five options with distinct colours; MakeLoopTable ticks option 1, so a fresh flags cell shows
// that option's label and its box reports the states {1, 2, 1, 1, 1}.
QList<CListOption> Flags() {
    return {{"65 мс", SolidIcon(Qt::red)},
            {"Задержка", SolidIcon(Qt::green)},
            {"Автовзятие", SolidIcon(Qt::blue)},
            {"Круглосуточный", SolidIcon(Qt::yellow)},
            {"Тихая тревога", SolidIcon(Qt::gray)}};
}

// Columns of the loop table.
enum { kLoop, kType, kStrategy, kFlagsColumn, kControl, kDate };

// The list and a spare line edit share one layout, so a click on other_ takes the focus away and
// ends an edit with no key. Both spies are members built with the fixture, so they record every
// EditEnded and RowRightClicked from the first one.
class EditableListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The six loop columns take 70 + 120 + 200 + 200 + 65 + 100 = 755 pixels, and the 16 text
        // columns take 16 x 40 = 640, so both tables fit within 1100 pixels.
        window_.resize(1100, 800);
        // The layout is parented to window_, and adding list_ and other_ to it reparents them to
        // window_, which then owns the two widgets created with new in the member initialisers.
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(list_);
        layout->addWidget(other_);
    }

    // The loop table of the control-panel pages, with a check column and a date column more.
    void MakeLoopTable(int rows) {
        // Columns added with no cell kind get their editors cell by cell below, so in every row
        // the loop and strategy cells have no editor unless a test gives them one.
        list_->AddColumn("Шлейф", 70);
        list_->AddColumn("Тип", 120);
        list_->AddColumn("Стратегия реагирования", 200);
        list_->AddColumn("Флаги", 200);
        list_->AddColumn("Контроль", 65, EListCell::Check);
        list_->AddColumn("Дата", 100, EListCell::Date);
        list_->SetBoldColumn(kLoop);
        for (int row = 0; row < rows; ++row) {
            // Column 0 shows the 1-based row number, and each row carries the data 259 + row.
            list_->AddRow(QString::number(row + 1), 259 + row);
            list_->SetRowIcon(row, SolidIcon(Qt::darkGreen));
            // Every type cell starts at entry 0 and every flags cell starts with only option 1
            // ticked; the tests that end with nothing announced compare against these starting
            // values.
            list_->SetCellCombo(row, kType, kTypes, 0);
            list_->SetCellCheckList(row, kFlagsColumn, Flags(), {1});
        }
        ShowWindow();
    }

    // A table of 16 x 16 text cells.
    void MakeTextTable() {
        // 16 text columns by 16 rows make the 256 cells that the first test walks in row-major
        // order.
        for (int column = 0; column < 16; ++column) {
            list_->AddColumn(QString::number(column + 1), 40, EListCell::Text);
        }
        for (int row = 0; row < 16; ++row) {
            list_->AddRow(QStringLiteral("РР%1").arg(row));
        }
        ShowWindow();
    }

    // findChild searches all descendants, so this returns the table inside the list; Box similarly
    // finds the check-list box, which lives with the table whether it is shown or not.
    QTableWidget* Table() const { return list_->findChild<QTableWidget*>(); }
    CCheckImageListBox* Box() const { return list_->findChild<CCheckImageListBox*>(); }

    // The rectangle is in viewport coordinates, the frame in which all clicks below are delivered.
    QRect CellRect(int row, int column) const {
        return Table()->visualRect(Table()->model()->index(row, column));
    }

    void DoubleClickCell(int row, int column) {
        DoubleClick(Table()->viewport(), CellRect(row, column).center());
    }

    void ClickCell(int row, int column, Qt::KeyboardModifiers modifiers = {},
                   Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Table()->viewport(), button, modifiers, CellRect(row, column).center());
    }

    // Opens a text cell, replaces its text by typing, and returns the editor.
    QLineEdit* TypeInto(int row, int column, const QString& text) {
        DoubleClickCell(row, column);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr) << "no text editor opened";
        if (editor != nullptr) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
        }
        return editor;
    }

    // Where the check box of a check cell is drawn.
    QPoint CheckBoxCentre(int row, int column) const {
        // Builds the option the delegate would paint with, so the style reports where it draws the
        // check indicator inside the cell; a click there toggles the box, while a click elsewhere
        // in the cell only selects the cell.
        QStyleOptionViewItem option;
        option.initFrom(Table());
        option.widget = Table();
        option.rect = CellRect(row, column);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        return Table()
            ->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, Table())
            .center();
    }

    using Notice = QList<QVariant>;
    // The fields are in the order in which EditEnded carries them (row, column, key), so a notice
    // compares equal to a spy record.
    static Notice N(int row, int column, int key) { return {row, column, key}; }

    CEditableList* list_ = new CEditableList;
    QLineEdit* other_ = new QLineEdit;
    QSignalSpy ended_{list_, &CEditableList::EditEnded};
    QSignalSpy rightClicks_{list_, &CEditableList::RowRightClicked};
};

TEST_F(EditableListTest, EachOfTwoHundredFiftySixCellsEndsItsEditWithItsOwnPlace) {
    MakeTextTable();
    // Walking with Tab: each Tab ends one cell and opens the next.
    DoubleClickCell(0, 0);
    // Each Tab ends one cell and opens the next in row-major order, column 15 wrapping to column 0
    // of the next row; only the last cell, 255, is ended with Return, so it alone is announced
    // with Enter.
    for (int cell = 0; cell < 256; ++cell) {
        QWidget* editor = Focused();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) != nullptr) << "cell " << cell;
        // The cells start empty and keyClicks appends, so each cell ends up holding exactly its
        // own number.
        QTest::keyClicks(editor, QString::number(cell));
        Press(editor, cell < 255 ? Qt::Key_Tab : Qt::Key_Return);
    }
    ASSERT_EQ(ended_.count(), 256);
    for (int cell = 0; cell < 256; ++cell) {
        // For example, cell 37 is row 37 / 16 = 2 and column 37 % 16 = 5.
        const int row = cell / 16;
        const int column = cell % 16;
        ASSERT_EQ(ended_[cell], N(row, column, cell < 255 ? kEndingKeyTab : kEndingKeyEnter))
            << "cell " << cell;
        ASSERT_EQ(list_->GetText(row, column), QString::number(cell));
    }

    // Opening each cell with a double click and ending it with Enter, last cell first.
    ended_.clear();
    // Walking backwards, the notice count after cell c is 256 - c: cell 255 brings it to 1 and
    // cell 0 to 256.
    for (int cell = 255; cell >= 0; --cell) {
        QLineEdit* editor = TypeInto(cell / 16, cell % 16, QStringLiteral("x%1").arg(cell));
        ASSERT_NE(editor, nullptr);
        // Key_Enter from the keypad is announced as kEndingKeyEnter just as Return is.
        Press(editor, Qt::Key_Enter);
        ASSERT_EQ(ended_.count(), 256 - cell);
        ASSERT_EQ(ended_.back(), N(cell / 16, cell % 16, kEndingKeyEnter));
        ASSERT_EQ(list_->GetText(cell / 16, cell % 16), QStringLiteral("x%1").arg(cell));
    }
}

TEST_F(EditableListTest, ClosingAllEditorsDropsAnEditInProgressWithoutANotice) {
    MakeLoopTable(4);
    // Strategy cells have no editor in the loop table, so row 2 is given a text editor for the
    // text case.
    list_->SetCellEditor(2, kStrategy, EListCell::Text);
    list_->SetText(2, kStrategy, "old");
    list_->SetDate(3, kDate, QDate(2024, 3, 5));
    const struct {
        const char* what;
        std::function<void()> startEdit;
    } edits[] = {
        {"text", [this] { TypeInto(2, kStrategy, "new"); }},
        {"combo",
         [this] {
             // Down only steps the combo from entry 0 to entry 1; nothing is picked before the
             // editors are destroyed.
             DoubleClickCell(1, kType);
             Press(Focused(), Qt::Key_Down);
         }},
        {"check list",
         [this] {
             DoubleClickCell(0, kFlagsColumn);
             QListWidget* box = Box();
             // A click on option 0 ticks it in the box; the tick must not reach the cell.
             QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                               box->visualItemRect(box->item(0)).center());
         }},
        {"date",
         [this] {
             DoubleClickCell(3, kDate);
             Press(Focused(), Qt::Key_Up);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.startEdit();
        // The focus must be on an editor before the call, or the checks after it would prove
        // nothing.
        ASSERT_NE(Focused(), Table()) << "an editor is open";
        list_->DestroyListEditors();
        EXPECT_EQ(Focused(), Table());
        // The box must be hidden after every kind of edit, not only after the check-list one.
        EXPECT_FALSE(Box()->isVisible());
    }
    // None of the four edits is announced, and every value stays as it was before its edit: "old",
    // entry 0, only option 1 ticked, and 5 March 2024.
    EXPECT_EQ(ended_.count(), 0);
    EXPECT_EQ(list_->GetText(2, kStrategy), "old");
    EXPECT_EQ(list_->GetComboIndex(1, kType), 0);
    EXPECT_EQ(list_->GetCheckedOptions(0, kFlagsColumn), QList<int>{1});
    EXPECT_EQ(list_->GetDate(3, kDate), QDate(2024, 3, 5));

    // Destroying the editors must not leave the list in a state that swallows the next notice.
    QLineEdit* editor = TypeInto(2, kStrategy, "new");
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(ended_.count(), 1) << "the next edit is announced as usual";
}

TEST_F(EditableListTest, EscapeKeepsTheOldTextAndAClickElsewhereKeepsTheNewOne) {
    MakeTextTable();
    QLineEdit* editor = TypeInto(3, 4, "300");
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Escape);
    // Text cells start empty, and Escape keeps that empty text.
    EXPECT_EQ(list_->GetText(3, 4), "");
    TypeInto(3, 4, "255");
    QTest::mouseClick(other_, Qt::LeftButton);
    EXPECT_EQ(list_->GetText(3, 4), "255");
    TypeInto(3, 5, "7");
    // A single click on another cell ends the edit but opens no editor there; the count of 3 shows
    // that nothing else was announced.
    ClickCell(9, 9);
    EXPECT_EQ(list_->GetText(3, 5), "7");
    ASSERT_EQ(ended_.count(), 3);
    EXPECT_EQ(ended_[0], N(3, 4, kEndingKeyEscape));
    EXPECT_EQ(ended_[1], N(3, 4, kEndingKeyNone));
    EXPECT_EQ(ended_[2], N(3, 5, kEndingKeyNone));
}

TEST_F(EditableListTest, AComboCellTakesAPickOrAStepEndedByEnter) {
    MakeLoopTable(3);
    list_->SetCellCombo(1, kStrategy, kStrategies, 0);
    DoubleClickCell(1, kStrategy);
    auto* combo = qobject_cast<QComboBox*>(Focused());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    // A pick with the mouse ends the edit at once, with no key, before any further key is pressed.
    PickWithMouse(combo, 2);
    ASSERT_EQ(ended_.count(), 1);
    EXPECT_EQ(ended_[0], N(1, kStrategy, kEndingKeyNone));
    // Entry 2 of kStrategies carries data 2, and its label becomes the cell's text.
    EXPECT_EQ(list_->GetComboIndex(1, kStrategy), 2);
    EXPECT_EQ(list_->GetComboData(1, kStrategy), 2);
    EXPECT_EQ(list_->GetText(1, kStrategy), "Тепловой");

    DoubleClickCell(2, kType);
    // Down moves the type from entry 0 to entry 1 but only announces and commits when Return ends
    // the edit, which then gives data 1.
    Press(Focused(), Qt::Key_Down);
    EXPECT_EQ(ended_.count(), 1) << "a step is no pick";
    Press(Focused(), Qt::Key_Return);
    ASSERT_EQ(ended_.count(), 2);
    EXPECT_EQ(ended_[1], N(2, kType, kEndingKeyEnter));
    EXPECT_EQ(list_->GetComboData(2, kType), 1);
    EXPECT_EQ(list_->GetText(2, kType), "Пожарный");
}

TEST_F(EditableListTest, ACheckListCellOpensItsBoxBelowTheCellAndTakesTheTickedOptions) {
    MakeLoopTable(3);
    // The starting text is the label of the one ticked option, 1.
    EXPECT_EQ(list_->GetText(0, kFlagsColumn), "Задержка");
    DoubleClickCell(0, kFlagsColumn);
    CCheckImageListBox* box = Box();
    ASSERT_TRUE(box->isVisible());
    // The cell is moved from viewport into table coordinates by adding the viewport's offset
    // inside the table, the frame in which the box's geometry is compared.
    const QRect cell = CellRect(0, kFlagsColumn).translated(Table()->viewport()->pos());
    // QRect::bottom is top + height - 1, so bottom + 1 is the first row of pixels just below the
    // cell.
    EXPECT_EQ(box->geometry().topLeft(), QPoint(cell.left(), cell.bottom() + 1));
    EXPECT_EQ(box->width(), cell.width());
    // The box's viewport is tall enough for all five options at one cell height each.
    EXPECT_EQ(box->viewport()->height(), 5 * cell.height());
    EXPECT_EQ(box->GetStates(), (QList<int>{1, 2, 1, 1, 1}));
    // Ticking option 4 beside option 1; the text then joins the labels in option order with a
    // comma and a space.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      box->visualItemRect(box->item(4)).center());
    Press(box, Qt::Key_Return);
    EXPECT_EQ(list_->GetCheckedOptions(0, kFlagsColumn), (QList<int>{1, 4}));
    EXPECT_EQ(list_->GetText(0, kFlagsColumn), "Задержка, Тихая тревога");

    // The next edit, ended by a click outside, carries no key.
    DoubleClickCell(1, kFlagsColumn);
    // Option 1 is the only ticked one, so clicking it leaves nothing ticked once the click on
    // other_ commits the edit.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      box->visualItemRect(box->item(1)).center());
    QTest::mouseClick(other_, Qt::LeftButton);
    EXPECT_EQ(list_->GetCheckedOptions(1, kFlagsColumn), QList<int>{});

    // Escape drops the toggles.
    DoubleClickCell(2, kFlagsColumn);
    // Ticks option 0; Escape must drop that tick and keep only option 1.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      box->visualItemRect(box->item(0)).center());
    Press(box, Qt::Key_Escape);
    EXPECT_EQ(list_->GetCheckedOptions(2, kFlagsColumn), QList<int>{1});

    ASSERT_EQ(ended_.count(), 3);
    EXPECT_EQ(ended_[0], N(0, kFlagsColumn, kEndingKeyEnter));
    EXPECT_EQ(ended_[1], N(1, kFlagsColumn, kEndingKeyNone));
    EXPECT_EQ(ended_[2], N(2, kFlagsColumn, kEndingKeyEscape));
}

TEST_F(EditableListTest, AnEmptyCheckListOpensAndEndsLikeAnyOther) {
    MakeLoopTable(2);
    // An empty option list and an empty set of ticks leave the cell's text empty.
    list_->SetCellCheckList(1, kFlagsColumn, {}, {});
    EXPECT_EQ(list_->GetText(1, kFlagsColumn), "");
    DoubleClickCell(1, kFlagsColumn);
    ASSERT_TRUE(Box()->isVisible());
    // The box has no items, yet Tab still ends the edit and moves on; the check cell in column 4
    // is skipped, so the date cell opens.
    Press(Box(), Qt::Key_Tab);
    ASSERT_EQ(ended_.count(), 1);
    EXPECT_EQ(ended_[0], N(1, kFlagsColumn, kEndingKeyTab));
    EXPECT_NE(qobject_cast<QDateEdit*>(Focused()), nullptr)
        << "Tab opens the next cell with an editor: the date";
}

TEST_F(EditableListTest, ACheckCellTogglesByAClickOnItsBoxOrBySpace) {
    MakeLoopTable(3);
    const QRect cell = CellRect(2, kControl);
    // A point 4 pixels inside the right edge lies beside the centred check box, so the click makes
    // the cell current without toggling it.
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_FALSE(list_->IsChecked(2, kControl)) << "beside the box: a selection only";
    // Space toggles the current cell, which the click above made (2, kControl).
    Press(Table(), Qt::Key_Space);
    EXPECT_TRUE(list_->IsChecked(2, kControl));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, CheckBoxCentre(1, kControl));
    EXPECT_TRUE(list_->IsChecked(1, kControl));
    ASSERT_EQ(ended_.count(), 2);
    // Both toggles are announced with no key, the click-made one second.
    EXPECT_EQ(ended_[0], N(2, kControl, kEndingKeyNone));
    EXPECT_EQ(ended_[1], N(1, kControl, kEndingKeyNone));
}

TEST_F(EditableListTest, ADateCellIsShownAndTypedAsDayMonthYearWhateverTheLocale) {
    // Keeps the default locale so that it can be put back before the notices are checked.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MakeLoopTable(2);
    list_->SetDate(0, kDate, QDate(2024, 3, 5));
    // The date shows as two-digit day, two-digit month and year, separated by dots, even with the
    // German default locale.
    EXPECT_EQ(list_->GetText(0, kDate), "05.03.2024");
    DoubleClickCell(0, kDate);
    auto* editor = qobject_cast<QDateEdit*>(Focused());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "05.03.2024");
    // With the cursor in the day section, Up moves 5 March to 6 March.
    Press(editor, Qt::Key_Up);  // the day
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(list_->GetDate(0, kDate), QDate(2024, 3, 6));
    EXPECT_EQ(list_->GetText(0, kDate), "06.03.2024");

    list_->SetCellEditor(1, kStrategy, EListCell::Text);
    // A text cell keeps "1.5" exactly as typed, whatever the locale.
    QLineEdit* text = TypeInto(1, kStrategy, "1.5");
    ASSERT_NE(text, nullptr);
    Press(text, Qt::Key_Return);
    EXPECT_EQ(list_->GetText(1, kStrategy), "1.5");
    QLocale::setDefault(previous);
    // Only the date notice is checked in detail; the second notice is for the strategy text cell.
    ASSERT_EQ(ended_.count(), 2);
    EXPECT_EQ(ended_[0], N(0, kDate, kEndingKeyEnter));
}

TEST_F(EditableListTest, TabWalksToTheNextCellWithAnEditorAndShiftTabBack) {
    MakeLoopTable(3);
    // Row 0: loop (none), type (combo), strategy (none), flags (check list), control (check),
    // date; Tab visits the type, the flags and the date, then the next row's type.
    DoubleClickCell(0, kType);
    // Tab from the type skips the strategy cell, which has no editor, and opens the flags box with
    // item 0 current.
    Press(Focused(), Qt::Key_Tab);
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->GetItem(), 0);
    Press(Box(), Qt::Key_Tab);
    ASSERT_NE(qobject_cast<QDateEdit*>(Focused()), nullptr);
    // Tab from the date, the last cell of row 0 that has an editor, wraps to row 1's type combo;
    // Backtab then returns to row 0's date.
    Press(Focused(), Qt::Key_Tab);
    ASSERT_NE(qobject_cast<QComboBox*>(Focused()), nullptr);
    Press(Focused(), Qt::Key_Backtab);
    ASSERT_NE(qobject_cast<QDateEdit*>(Focused()), nullptr);
    Press(Focused(), Qt::Key_Escape);
    ASSERT_EQ(ended_.count(), 5);
    EXPECT_EQ(ended_[0], N(0, kType, kEndingKeyTab));
    EXPECT_EQ(ended_[1], N(0, kFlagsColumn, kEndingKeyTab));
    EXPECT_EQ(ended_[2], N(0, kDate, kEndingKeyTab));
    EXPECT_EQ(ended_[3], N(1, kType, kEndingKeyTab));
    // Every Tab and Backtab is announced with kEndingKeyTab; the Escape that closes the last date
    // editor leaves the focus on the table.
    EXPECT_EQ(ended_[4], N(0, kDate, kEndingKeyEscape));
    EXPECT_EQ(Focused(), Table());
}

TEST_F(EditableListTest, AHandlerMayRebuildTheRowWhoseEditEnded) {
    MakeLoopTable(3);
    // As the loop page does: a fire loop gets the strategy combo and an empty check list.
    QObject::connect(list_, &CEditableList::EditEnded, list_, [this](int row, int column) {
        if (column != kType) {
            return;
        }
        // Down moved the type to entry 1, so this branch gives the strategy cell a combo at entry
        // 0 and empties the flags.
        if (list_->GetComboIndex(row, kType) == 1) {
            list_->SetCellCombo(row, kStrategy, kStrategies, 0);
            list_->SetCellCheckList(row, kFlagsColumn, {}, {});
        } else {
            // For entry 0 the strategy cell goes back to having no editor and an empty text.
            list_->SetCellEditor(row, kStrategy, EListCell::None);
            list_->SetText(row, kStrategy, "");
        }
    });
    DoubleClickCell(0, kType);
    Press(Focused(), Qt::Key_Down);
    Press(Focused(), Qt::Key_Tab);
    auto* strategy = qobject_cast<QComboBox*>(Focused());
    // Tab from the type now stops at the strategy combo made by the handler, instead of skipping
    // it as in the walking test.
    ASSERT_NE(strategy, nullptr) << "Tab finds the strategy combo the handler just made";
    EXPECT_EQ(strategy->currentText(), "Дымовой, без перезапроса");
    Press(strategy, Qt::Key_Escape);
    // Escape keeps the entry 0 the handler set.
    EXPECT_EQ(list_->GetText(0, kStrategy), "Дымовой, без перезапроса");
    EXPECT_EQ(list_->GetText(0, kFlagsColumn), "");

    // A handler that empties the list while the user tabs on.
    QObject::connect(list_, &CEditableList::EditEnded, list_, [this] { list_->DeleteAllRows(); });
    DoubleClickCell(1, kType);
    Press(Focused(), Qt::Key_Tab);
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_EQ(Focused(), Table());
}

TEST_F(EditableListTest, ARightClickOrTheMenuKeysGiveTheRowAndKeepTheSelection) {
    MakeLoopTable(8);
    ClickCell(3, kLoop);
    // A Shift click extends the selection from row 3 to row 5.
    ClickCell(5, kLoop, Qt::ShiftModifier);
    EXPECT_EQ(list_->GetSelectedRows(), (QList<int>{3, 4, 5}));
    // The right click makes row 4 current, in the strategy column, but leaves the three selected
    // rows as they are.
    ClickCell(4, kStrategy, {}, Qt::RightButton);
    EXPECT_EQ(list_->GetSelectedRows(), (QList<int>{3, 4, 5}));
    // Five pixels above the bottom of the viewport lies below the eight rows, so the notice
    // carries row -1.
    QTest::mouseClick(Table()->viewport(), Qt::RightButton, {},
                      QPoint(20, Table()->viewport()->height() - 5));
    // The keys below must reach the table, not a leftover focus owner.
    Table()->setFocus();
    // A context-menu event with the Keyboard reason, as the menu key sends, must report the
    // current row 4.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(Table()->viewport(), &menuKey);
    Press(Table(), Qt::Key_Down);
    // After Down the current row is 5; Shift+F10 reports it, placed at the centre of the current
    // cell (5, kStrategy).
    Press(Table(), Qt::Key_F10, Qt::ShiftModifier);

    ASSERT_EQ(rightClicks_.count(), 4);
    EXPECT_EQ(rightClicks_[0][0], 4);
    // The position is global: the click's viewport point mapped to the screen.
    EXPECT_EQ(rightClicks_[0][1].toPoint(),
              Table()->viewport()->mapToGlobal(CellRect(4, kStrategy).center()));
    EXPECT_EQ(rightClicks_[1][0], -1) << "beside the rows";
    EXPECT_EQ(rightClicks_[2][0], 4) << "the context-menu key: the current row";
    EXPECT_EQ(rightClicks_[3][0], 5) << "Shift+F10: the current row";
    EXPECT_EQ(rightClicks_[3][1].toPoint(),
              Table()->viewport()->mapToGlobal(CellRect(5, kStrategy).center()));
    // Right clicks and menu keys are never announced as ended edits.
    EXPECT_EQ(ended_.count(), 0);
}

TEST_F(EditableListTest, ColumnsRowsAndTheirLooks) {
    // A width of 0 hides the first column.
    list_->AddColumn("Физ. адрес", 0);
    list_->AddColumn("Номер датчика", 100, EListCell::Text);
    list_->AddColumn("Раздел", 60, EListCell::Text);
    // The pattern is set on column 2 only; column 3 is added later and gets no pattern.
    list_->SetColumnPattern(2, QRegularExpression("[0-9]*"));
    list_->SetBoldColumn(1);
    for (int row = 0; row < 5; ++row) {
        list_->AddRow(QString::number(row + 1), 1000 + row);
    }
    // A column added after the rows must still reach all five rows, with its own editor.
    list_->AddColumn("РПУ", 60, EListCell::Text);
    ShowWindow();

    EXPECT_EQ(list_->GetColumnCount(), 4);
    EXPECT_EQ(Table()->horizontalHeaderItem(3)->text(), "РПУ");
    EXPECT_EQ(list_->GetColumnWidth(1), 100);
    EXPECT_EQ(list_->GetCellEditor(4, 3), EListCell::Text) << "a later column reaches every row";
    // Row 4's data is 1000 + 4 and its column 0 holds the text "5", the text AddRow was given.
    EXPECT_EQ(list_->GetRowData(4), 1004);
    EXPECT_EQ(list_->GetText(4, 0), "5");

    // The hidden first column widens when the user drags its edge in the header.
    EXPECT_EQ(list_->GetColumnWidth(0), 0);
    QHeaderView* header = Table()->horizontalHeader();
    // The zero-width column's edge lies at x = 0, so a press at x = 1 grabs it; dragging 40 pixels
    // right must widen it to at least 30.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(header->viewport(), QPoint(41, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(41, 5));
    EXPECT_GE(list_->GetColumnWidth(0), 30);

    // The bold column draws wider text than the same text elsewhere.
    QStyleOptionViewItem option;
    option.initFrom(Table());
    // Puts the same text into the measured cell, so the only difference between columns 1 and 2 is
    // column 1's bold font.
    const auto width = [&](int column) {
        list_->SetText(0, column, "Номер датчика");
        return Table()
            ->itemDelegate()
            ->sizeHint(option, Table()->model()->index(0, column))
            .width();
    };
    EXPECT_GT(width(1), width(2));

    // The pattern filters the typing of its column only.
    QLineEdit* editor = TypeInto(1, 2, "1a2");
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    editor = TypeInto(1, 3, "1a2");
    ASSERT_NE(editor, nullptr);
    Press(editor, Qt::Key_Return);
    // The pattern [0-9]* lets the "a" drop out of the typing in column 2, leaving "12", while
    // column 3 keeps "1a2".
    EXPECT_EQ(list_->GetText(1, 2), "12");
    EXPECT_EQ(list_->GetText(1, 3), "1a2");

    // Deleting the rows also clears the selection.
    list_->DeleteAllRows();
    EXPECT_EQ(list_->GetRowCount(), 0);
    EXPECT_EQ(list_->GetSelectedRows(), QList<int>{});
}

TEST_F(EditableListTest, CallsOfTheProgramSetValuesSilently) {
    MakeLoopTable(2);
    EXPECT_FALSE(Table()->item(0, kLoop)->icon().isNull());
    EXPECT_TRUE(list_->SetText(0, kType, "Пожарный")) << "a combo chooses by text";
    EXPECT_EQ(list_->GetComboIndex(0, kType), 1);
    // A label not in the list still returns true, sets the index to -1, and the data then reads as
    // 0.
    EXPECT_TRUE(list_->SetText(0, kType, "Тревожный"));
    EXPECT_EQ(list_->GetComboIndex(0, kType), -1);
    EXPECT_EQ(list_->GetComboData(0, kType), 0);
    // Index 7 is outside the two types; the call returns true but leaves an empty text.
    EXPECT_TRUE(list_->SetComboIndex(0, kType, 7));
    EXPECT_EQ(list_->GetText(0, kType), "") << "an index out of range chooses nothing";
    EXPECT_FALSE(list_->SetText(0, kControl, "1")) << "a check cell takes SetChecked";
    EXPECT_TRUE(list_->SetChecked(0, kControl, true));
    EXPECT_TRUE(list_->IsChecked(0, kControl));
    EXPECT_FALSE(list_->SetChecked(0, kType, true));
    // Index 9 is outside the five options and is dropped; the rest come back in ascending order,
    // {0, 4}, whatever order they were given in.
    EXPECT_TRUE(list_->SetCheckedOptions(0, kFlagsColumn, {4, 0, 9}));
    EXPECT_EQ(list_->GetCheckedOptions(0, kFlagsColumn), (QList<int>{0, 4}));
    EXPECT_EQ(list_->GetText(0, kFlagsColumn), "65 мс, Тихая тревога");
    // Taking the combo away also clears its index to -1.
    list_->SetCellEditor(0, kType, EListCell::None);
    EXPECT_EQ(list_->GetCellEditor(0, kType), EListCell::None);
    EXPECT_EQ(list_->GetComboIndex(0, kType), -1);
    // An invalid date is accepted and shows as an empty text.
    EXPECT_TRUE(list_->SetDate(1, kDate, QDate()));
    EXPECT_EQ(list_->GetText(1, kDate), "");
    EXPECT_EQ(list_->GetText(9, 0), "") << "no such row";
    EXPECT_EQ(ended_.count(), 0);
}

TEST_F(EditableListTest, TheImageBarStaysHiddenUntilShownAndThenLiesBelowTheTable) {
    MakeLoopTable(2);
    // The list builds its own image bar.
    CImageBar* bar = list_->GetImageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    bar->AddGroup({{SolidIcon(Qt::red)}, 1, 2, {}});
    bar->show();
    // Lets the pending layout place the shown bar before its geometry is read.
    QApplication::processEvents();
    // The bar starts on the first pixel row below the table and is as wide as the whole list.
    EXPECT_EQ(bar->geometry().top(), Table()->geometry().bottom() + 1);
    EXPECT_EQ(bar->width(), list_->width());

    QSignalSpy dropped(bar, &CImageBar::Dropped);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    // mapFrom needs list_ to be an ancestor of the bar; the release point is the table's centre in
    // bar coordinates.
    const QPoint onTable = bar->mapFrom(list_, Table()->geometry().center());
    QTest::mouseMove(bar, onTable);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, onTable);
    EXPECT_EQ(dropped.count(), 1) << "the table is part of the bar's parent";
}

TEST_F(EditableListTest, AScreenReaderFindsTheTableItsColumnsAndEachEditorByName) {
    MakeLoopTable(2);
    // The name goes to the table's accessible interface.
    list_->SetTableName("Шлейфы");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Table());
    EXPECT_EQ(table->text(QAccessible::Name), "Шлейфы");
    ASSERT_NE(table->tableInterface(), nullptr);
    const QStringList titles = {"Шлейф", "Тип",      "Стратегия реагирования",
                                "Флаги", "Контроль", "Дата"};
    for (int column = 0; column < titles.size(); ++column) {
        // The column descriptions come from the header titles given to AddColumn.
        EXPECT_EQ(table->tableInterface()->columnDescription(column), titles[column]);
    }
    // Each editor is named by its column (a drop-down list reads out its value besides).
    for (int column : {kType, kDate}) {
        DoubleClickCell(0, column);
        EXPECT_EQ(Focused()->accessibleName(), titles[column]);
        Press(Focused(), Qt::Key_Escape);
    }
    // The strategy column has no editor in the loop table, so row 1 gets a text editor to name.
    list_->SetCellEditor(1, kStrategy, EListCell::Text);
    DoubleClickCell(1, kStrategy);
    EXPECT_EQ(Focused()->accessibleName(), titles[kStrategy]);
    Press(Focused(), Qt::Key_Escape);
    DoubleClickCell(1, kFlagsColumn);
    ASSERT_TRUE(Box()->isVisible());
    // The check-list box is a separate widget, so its name is checked through its own accessible
    // interface.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Box())->text(QAccessible::Name),
              titles[kFlagsColumn]);
}

}  // namespace
