// The property grid driven as a user drives it: clicks on values, typing, picking from the
// drop-down list; every committed change is announced exactly once with the row's id and text,
// and nothing the program does is announced.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "WaitLimit.h"
#include "WidgetTest.h"
#include "widgets/PropertyGrid.h"

namespace {

// The handler test adds the adapter rows again only for entry 0.
const QStringList kChannels = {"Соединение через адаптер", "Соединение через TCP/IP сервера ПЦН",
                               "Соединение через канал DATA", "Соединение через USB",
                               "Соединение через TCP/IP"};
// Entry 5 is "9600", the speed row's default; entries 7, 9 and 10 are "19200", "57600" and
// "115200".
const QStringList kSpeeds = {"300",   "600",   "1200",  "2400",  "4800",  "9600",
                             "14400", "19200", "38400", "57600", "115200"};
// A connection field's row: 2^31 + parameter 515 * 2^16 + field 1, as a signed 32-bit id.
constexpr qint32 kFirstPortId = static_cast<qint32>(0x80000000u + (515u << 16) + 1u);

// "COM1" to "COM32", so entry 2 is "COM3".
QStringList Ports() {
    QStringList ports;
    for (int n = 1; n <= 32; ++n) {
        ports.append(QStringLiteral("COM%1").arg(n));
    }
    return ports;
}

// The grid and a spare line edit share one layout, so a click on other_ moves the focus out of the
// grid. The rows are category 1000 holding the channel list row 1, then category 2000 holding the
// port, speed, edit row 8, the port-range edit and the check row 20.
class PropertyGridTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(grid_);
        layout->addWidget(other_);
        // The captions take 200 pixels; ValuePoint aims 20 pixels into the value column that
        // follows them.
        grid_->SetCaptionWidth(200);
        grid_->AddCategory(1000, "Общие настройки");
        grid_->AddListRow(1, "Используемый канал", kChannels, 0);
        grid_->AddCategory(2000, "Параметры соединения");
        AddAdapterRows();
        grid_->AddEditRow(8, "Строка инициализации", "ATZ");
        grid_->AddEditRow(kFirstPortId, "Порт (начало диапазона)", "5000");
        grid_->AddCheckRow(20, "Контроль тампера", false);
        ShowWindow();
    }

    // Shared with the handler test, so rows it rebuilds come back with the ids and defaults of the
    // original ones.
    void AddAdapterRows() {
        grid_->AddListRow(2, "Порт", Ports(), 0);
        grid_->AddListRow(3, "Скорость", kSpeeds, 5);
    }

    QTreeWidget* Tree() const { return grid_->findChild<QTreeWidget*>(); }

    // Searches captions in column 0 across all levels; two rows with the same caption count as
    // none.
    QTreeWidgetItem* Row(const QString& caption) const {
        const QList<QTreeWidgetItem*> found =
            Tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // A point on the value of the row with that caption.
    QPoint ValuePoint(const QString& caption) const {
        QTreeWidgetItem* row = Row(caption);
        EXPECT_NE(row, nullptr) << caption.toStdString();
        if (row == nullptr) {
            return {};
        }
        const QRect rect = Tree()->visualItemRect(row);
        // An empty rectangle means the row is not shown, for example under a collapsed category,
        // and a click there would miss it.
        EXPECT_FALSE(rect.isEmpty()) << caption.toStdString() << " is not shown";
        return {Tree()->header()->sectionViewportPosition(1) + 20, rect.center().y()};
    }

    void ClickValue(const QString& caption) {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, ValuePoint(caption));
    }

    // Clicks the value of an edit row and replaces its text by typing.
    void TypeValue(const QString& caption, const QString& text) {
        ClickValue(caption);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no text editor opened";
        // Ctrl+A selects all, so the typed text replaces the old value.
        Press(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    // Clicks the value of a list row and returns its open drop-down list.
    QComboBox* OpenChoice(const QString& caption) {
        ClickValue(caption);
        auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr) << "no drop-down list opened";
        return editor;
    }

    using Notice = QList<QVariant>;
    // Id first, then text, the order in which ValueChanged carries them.
    static Notice N(qint32 id, const QString& value) { return {id, value}; }

    CPropertyGrid* grid_ = new CPropertyGrid;
    QLineEdit* other_ = new QLineEdit;
    QSignalSpy changes_{grid_, &CPropertyGrid::ValueChanged};
};

TEST_F(PropertyGridTest, TypedTextIsAnnouncedOnceWhenTheEditIsCommitted) {
    const struct {
        const char* how;
        std::function<void()> commit;
    } ways[] = {
        {"Enter", [] { Press(Focused(), Qt::Key_Return); }},
        {"Tab", [] { Press(Focused(), Qt::Key_Tab); }},
        {"focus leaving", [this] { QTest::mouseClick(other_, Qt::LeftButton); }},
        {"click on another row", [this] { ClickValue("Порт (начало диапазона)"); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        changes_.clear();
        // Each way types its own text, "AT&F1" to "AT&F4", so a notice left from an earlier way
        // could not match.
        const QString text = QStringLiteral("AT&F%1").arg(++n);
        TypeValue("Строка инициализации", text);
        way.commit();
        ASSERT_EQ(changes_.count(), 1);
        EXPECT_EQ(changes_[0], N(8, text));
        EXPECT_EQ(grid_->GetValue(8), text);
        EXPECT_EQ(Row("Строка инициализации")->text(1), text);
        // After Tab or the click on another row, an editor is still open; the click on other_
        // closes it before the next round.
        QTest::mouseClick(other_, Qt::LeftButton);  // ends an edit the last way opened
    }
}

TEST_F(PropertyGridTest, EscapeOrAnUnchangedValueAnnouncesNothing) {
    // Escape keeps "ATZ" and announces nothing.
    TypeValue("Строка инициализации", "ATH");
    Press(Focused(), Qt::Key_Escape);
    EXPECT_EQ(grid_->GetValue(8), "ATZ");

    // Typing back the same "ATZ" commits, but an unchanged value is not announced.
    TypeValue("Строка инициализации", "ATZ");
    Press(Focused(), Qt::Key_Return);

    QComboBox* speed = OpenChoice("Скорость");
    ASSERT_NE(speed, nullptr);
    // Entry 5 is the speed already chosen.
    PickWithMouse(speed, 5);  // the entry already chosen
    Press(Focused(), Qt::Key_Return);
    EXPECT_EQ(changes_.count(), 0);
}

TEST_F(PropertyGridTest, APickInTheDropDownListIsAnnouncedAtOnce) {
    QComboBox* speed = OpenChoice("Скорость");
    ASSERT_NE(speed, nullptr);
    PickWithMouse(speed, 9);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(3, "57600"));
    EXPECT_EQ(grid_->GetChoiceIndex(3), 9);
    // After a mouse pick the editor closes and the focus returns to the tree.
    EXPECT_EQ(QApplication::focusWidget(), Tree()) << "the editor has closed";

    // The same with the keyboard: open the pop-up, move, pick with Enter.
    QComboBox* port = OpenChoice("Порт");
    ASSERT_NE(port, nullptr);
    // F4 opens the pop-up; the wait gives it time to appear before the keys are sent to its view.
    Press(port, Qt::Key_F4);
    ASSERT_TRUE(
        QTest::qWaitFor([port] { return port->view()->isVisible(); }, testsupport::kWaitLimitMs));
    Press(port->view(), Qt::Key_Down);
    // Two steps down from "COM1" land on "COM3", which Return picks.
    Press(port->view(), Qt::Key_Down);
    Press(port->view(), Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 2);
    EXPECT_EQ(changes_[1], N(2, "COM3"));
}

TEST_F(PropertyGridTest, ArrowKeysInTheClosedListGiveOneNoticeWhenTheEditEnds) {
    QComboBox* speed = OpenChoice("Скорость");
    ASSERT_NE(speed, nullptr);
    // Two steps from entry 5 reach entry 7, "19200", announced only when Return ends the edit.
    Press(speed, Qt::Key_Down);
    Press(speed, Qt::Key_Down);
    EXPECT_EQ(changes_.count(), 0) << "stepping is no pick";
    Press(speed, Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(3, "19200"));
}

TEST_F(PropertyGridTest, ACheckRowTogglesByClickAndSpace) {
    // Each of the four actions toggles the box once: the click, Space, and both clicks of the
    // double click, giving 1, 0, 1, 0.
    ClickValue("Контроль тампера");
    Press(Tree(), Qt::Key_Space);
    DoubleClick(Tree()->viewport(), ValuePoint("Контроль тампера"));
    EXPECT_EQ(changes_.count(), 4);
    EXPECT_EQ(changes_[0], N(20, "1"));
    EXPECT_EQ(changes_[1], N(20, "0"));
    EXPECT_EQ(changes_[2], N(20, "1"));
    EXPECT_EQ(changes_[3], N(20, "0"));
    EXPECT_EQ(grid_->GetValue(20), "0");
}

TEST_F(PropertyGridTest, FillingAndChangingTheGridFromTheProgramAnnouncesNothing) {
    // Rows added between LockUpdates and UnlockUpdates are announced no more than any other
    // program change.
    grid_->LockUpdates();
    grid_->AddCategory(5376, "Параметры интерфейса");
    grid_->AddListRow(5377, "Протокол", {"Выключен", "Астра", "Стрелец"}, 0);
    grid_->AddEditRow(5382, "Таймаут приема/передачи, мс", "100");
    grid_->UnlockUpdates();
    EXPECT_TRUE(grid_->SetValue(5377, "Стрелец"));
    EXPECT_TRUE(grid_->SetValue(20, "1"));
    EXPECT_TRUE(grid_->SetValue(kFirstPortId, "6000"));
    EXPECT_TRUE(grid_->DeleteRow(5382));
    grid_->CollapseCategory(2000);
    grid_->DeleteAllRows();
    EXPECT_EQ(changes_.count(), 0);
}

TEST_F(PropertyGridTest, ValuesSetByTheProgramShowWithoutANotice) {
    EXPECT_TRUE(grid_->SetValue(3, "57600"));
    EXPECT_EQ(grid_->GetChoiceIndex(3), 9);
    EXPECT_EQ(Row("Скорость")->text(1), "57600");
    // A label in no entry is still kept as the value, with the index -1.
    EXPECT_TRUE(grid_->SetValue(3, "56000"));
    EXPECT_EQ(grid_->GetChoiceIndex(3), -1) << "no entry has that label";
    EXPECT_EQ(grid_->GetValue(3), "56000");

    // A check row takes only "0" or "1".
    EXPECT_FALSE(grid_->SetValue(20, "yes")) << "a check row takes 0 or 1";
    EXPECT_TRUE(grid_->SetValue(20, "1"));
    EXPECT_EQ(grid_->GetValue(20), "1");
    EXPECT_EQ(Row("Контроль тампера")->checkState(1), Qt::Checked);

    EXPECT_FALSE(grid_->SetValue(4, "x")) << "no such row";
    EXPECT_EQ(grid_->GetValue(1000), "") << "a category has no value";
    EXPECT_EQ(grid_->GetChoiceIndex(8), -1) << "an edit row has no choice";
    EXPECT_EQ(changes_.count(), 0);
}

TEST_F(PropertyGridTest, CollapsingAndRebuildingACategoryKeepsTheOtherRows) {
    grid_->LockUpdates();
    grid_->CollapseCategory(2000);
    // Of ids 2 to 10 only 2, 3 and 8 exist; DeleteRow is called for the others too and its result
    // is not used.
    for (qint32 id = 2; id <= 10; ++id) {
        grid_->DeleteRow(id);
    }
    // New rows go to the last category added, 2000, after the rows still in it; entries 2 and 10
    // give "COM3" and "115200".
    grid_->AddListRow(6, "Порт модема", Ports(), 2);
    grid_->AddListRow(7, "Скорость модема", kSpeeds, 10);
    grid_->AddEditRow(9, "Строка набора", "ATDP");
    grid_->UnlockUpdates();

    EXPECT_TRUE(grid_->HasRow(1000));
    EXPECT_EQ(grid_->GetValue(1), kChannels[0]);
    EXPECT_TRUE(grid_->HasRow(kFirstPortId));
    EXPECT_TRUE(grid_->HasRow(20));
    EXPECT_FALSE(grid_->HasRow(2));
    EXPECT_FALSE(grid_->HasRow(8));
    EXPECT_EQ(grid_->GetValue(6), "COM3");
    EXPECT_EQ(grid_->GetValue(7), "115200");
    QTreeWidgetItem* category = Row("Параметры соединения");
    ASSERT_NE(category, nullptr);
    // UnlockUpdates leaves the category open again, though it was collapsed while it was rebuilt.
    EXPECT_TRUE(category->isExpanded()) << "the new rows show";
    ASSERT_EQ(Row("Порт модема")->parent(), category);
    EXPECT_EQ(category->indexOfChild(Row("Строка набора")), category->childCount() - 1);

    TypeValue("Строка набора", "ATDT");
    Press(Focused(), Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(9, "ATDT"));
}

TEST_F(PropertyGridTest, DeletingACategoryDeletesItsRows) {
    // Deleting a category deletes its rows, such as 3 and 20, but not the rows of other
    // categories; deleting it a second time returns false.
    EXPECT_TRUE(grid_->DeleteRow(2000));
    EXPECT_FALSE(grid_->HasRow(3));
    EXPECT_FALSE(grid_->HasRow(20));
    EXPECT_TRUE(grid_->HasRow(1));
    EXPECT_FALSE(grid_->DeleteRow(2000));
    // With 2000 gone, a new row lands in category 1000.
    grid_->AddEditRow(30, "Адрес", "");
    EXPECT_EQ(Row("Адрес")->parent(), Row("Общие настройки")) << "the last category left";
}

TEST_F(PropertyGridTest, AHandlerMayRebuildTheGridOrCorrectTheValueItWasGiven) {
    // As the settings dialog does: a new channel replaces the rows of the old one.
    QObject::connect(grid_, &CPropertyGrid::ValueChanged, grid_,
                     [this](qint32 id, const QString& value) {
                         // A new channel collapses the category and deletes rows 2, 3 and 8; only
                         // entry 0 adds the adapter rows back, so picking entry 3 leaves none.
                         if (id == 1) {
                             grid_->LockUpdates();
                             grid_->CollapseCategory(2000);
                             grid_->DeleteRow(2);
                             grid_->DeleteRow(3);
                             grid_->DeleteRow(8);
                             if (grid_->GetChoiceIndex(1) == 0) {
                                 AddAdapterRows();
                             }
                             grid_->UnlockUpdates();
                         } else if (id == 8 && value.contains(' ')) {
                             // SetValue from inside the handler corrects the value but raises no
                             // notice of its own, so the count stays at 3.
                             grid_->SetValue(8, QString(value).remove(' '));
                         }
                     });
    QComboBox* channel = OpenChoice("Используемый канал");
    ASSERT_NE(channel, nullptr);
    PickWithMouse(channel, 3);
    EXPECT_FALSE(grid_->HasRow(2));
    EXPECT_FALSE(grid_->HasRow(3));
    channel = OpenChoice("Используемый канал");
    ASSERT_NE(channel, nullptr);
    PickWithMouse(channel, 0);
    EXPECT_TRUE(grid_->HasRow(2));
    // The rebuilt speed row has its default entry 5, "9600".
    EXPECT_EQ(grid_->GetValue(3), "9600");

    // Row 8 was deleted by both rebuilds, so it is added again before typing into it.
    grid_->AddEditRow(8, "Строка инициализации", "ATZ");
    TypeValue("Строка инициализации", "AT Z 0");
    Press(Focused(), Qt::Key_Return);
    EXPECT_EQ(grid_->GetValue(8), "ATZ0");
    ASSERT_EQ(changes_.count(), 3);
    EXPECT_EQ(changes_[0], N(1, kChannels[3]));
    EXPECT_EQ(changes_[1], N(1, kChannels[0]));
    EXPECT_EQ(changes_[2], N(8, "AT Z 0")) << "the handler gets what the user typed";
}

TEST_F(PropertyGridTest, ACharacterFilterActsOnlyWhereThePageAsksForIt) {
    grid_->AddEditRow(4353, "Период тестирования", "60");
    grid_->AddEditRow(4609, "Период контроля", "60");
    grid_->SetEditPattern(4609, QRegularExpression("[0-9]*"));
    TypeValue("Период тестирования", "1a2");
    Press(Focused(), Qt::Key_Return);
    TypeValue("Период контроля", "1a2");
    Press(Focused(), Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 2);
    // The row without a pattern passes "1a2" on unchanged; the row with [0-9]* lets the "a" drop
    // out of the typing.
    EXPECT_EQ(changes_[0], N(4353, "1a2")) << "kept for the page's handler to judge";
    EXPECT_EQ(changes_[1], N(4609, "12"));
}

TEST_F(PropertyGridTest, NumbersStayAsTypedWhateverTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The window's own locale is changed as well as the default, so the editor cannot take its
    // number format from either.
    window_.setLocale(QLocale(QLocale::German, QLocale::Germany));
    TypeValue("Строка инициализации", "1.5");
    Press(Focused(), Qt::Key_Return);
    EXPECT_TRUE(grid_->SetValue(kFirstPortId, "2.25"));
    QLocale::setDefault(previous);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(8, "1.5"));
    EXPECT_EQ(Row("Порт (начало диапазона)")->text(1), "2.25");
}

TEST_F(PropertyGridTest, ANegativeCompositeIdIsARowIdLikeAnyOther) {
    EXPECT_LT(kFirstPortId, 0);
    TypeValue("Порт (начало диапазона)", "6000");
    Press(Focused(), Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(kFirstPortId, "6000"));
    // 0x80000000 + 515 * 65536 + 1 = 2181234689, and less 2^32 that is -2113732607.
    EXPECT_EQ(changes_[0][0].toInt(), -2113732607);
    EXPECT_TRUE(grid_->DeleteRow(kFirstPortId));
    EXPECT_FALSE(grid_->HasRow(kFirstPortId));
}

TEST_F(PropertyGridTest, TheKeyboardOpensTheEditorOfTheCurrentRow) {
    ClickValue("Контроль тампера");  // makes the grid current; toggles the box
    changes_.clear();
    Tree()->setFocus();
    Press(Tree(), Qt::Key_Up);
    // Row 20 is preceded by the port-range row and then by row 8, so two Ups land on row 8.
    Press(Tree(), Qt::Key_Up);  // onto "Строка инициализации"
    Press(Tree(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "ATZ");
    // End moves the cursor after "ATZ", so the typed "1" is appended, not put in its place.
    Press(editor, Qt::Key_End);
    QTest::keyClicks(editor, "1");
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(changes_.count(), 1);
    EXPECT_EQ(changes_[0], N(8, "ATZ1"));
}

TEST_F(PropertyGridTest, AScreenReaderFindsTheGridItsColumnsAndTheOpenEditorByName) {
    grid_->SetTableName("Настройки");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Tree());
    EXPECT_EQ(table->text(QAccessible::Name), "Настройки");
    ASSERT_NE(table->tableInterface(), nullptr);
    // The two columns have these titles for a screen reader even though the header is hidden.
    EXPECT_EQ(table->tableInterface()->columnDescription(0), "Параметр");
    EXPECT_EQ(table->tableInterface()->columnDescription(1), "Значение");
    EXPECT_FALSE(Tree()->header()->isVisible()) << "the titles are not shown";

    // An editor is named by its row (a drop-down list reads out its value besides).
    ClickValue("Строка инициализации");
    EXPECT_EQ(Focused()->accessibleName(), "Строка инициализации");
    Press(Focused(), Qt::Key_Escape);
    QComboBox* choice = OpenChoice("Скорость");
    ASSERT_NE(choice, nullptr);
    // The drop-down list is named by its row caption, "Скорость", the same as an edit row's
    // editor.
    EXPECT_EQ(choice->accessibleName(), "Скорость");
}

}  // namespace
