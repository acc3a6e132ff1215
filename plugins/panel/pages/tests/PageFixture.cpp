/*
 * Drives the panel property pages as a user would, for the page tests. Open builds a device of the
 * kind the type id names, connects it to the test host, creates the pages inside window_, shows
 * them and only then attaches the device. The input helpers find cells of a CEditableList, open
 * their editors with a double click or F2 and commit with Return, so each edit passes through the
 * page's own handlers. SetUp installs a message answerer that records each message in messages_
 * and answers Ok; TearDown restores the earlier answerer and detaches the device before the base
 * class tears down.
 */
#include "PageFixture.h"

#include <QLineEdit>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "panel/devices/ControlPanelDevices.h"
#include "panel/devices/ModuleDevices.h"
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelPages.h"
#include "widgets/CheckImageListBox.h"

void PageFixture::SetUp() {
    WidgetTest::SetUp();
    // The earlier answerer is kept so TearDown can put it back; while a test runs, page messages
    // are recorded and answered Ok with no box shown.
    previousAnswerer_ =
        SetPageMessageAnswerer([this](QWidget*, const QString& text, const QString& caption,
                                      QMessageBox::StandardButtons) {
            messages_.push_back({text, caption});
            return QMessageBox::Ok;
        });
}

void PageFixture::TearDown() {
    SetPageMessageAnswerer(previousAnswerer_);
    // Detaching comes before the widget base tears down, leaving the pages with no device.
    pages_.AttachDevice(nullptr);
    WidgetTest::TearDown();
}

// Builds one device and its pages; tests call it before reading any widget. A failing ASSERT
// leaves only Open, so the caller goes on with whatever was set up so far.
void PageFixture::Open(const std::string& typeId) {
    // Partition ids are matched by prefix and two module ids exactly; any other id becomes a
    // control panel.
    if (typeId.starts_with("PAR.")) {
        allocator_ = std::make_unique<TDeviceAllocator<CPartitionDevice>>(typeId);
    } else if (typeId == "EXT.RIROVID") {
        allocator_ = std::make_unique<TDeviceAllocator<CDevice_EXT_Rirovid>>(typeId);
    } else if (typeId == "BUS.CONTROL") {
        allocator_ = std::make_unique<TDeviceAllocator<CDevice_BUS_Control>>(typeId);
    } else {
        allocator_ = std::make_unique<TDeviceAllocator<CControlPanelDevice>>(typeId);
    }
    // The device is created by, and looked up in, allocator_, which the fixture keeps after Open
    // returns.
    device_ = allocator_->GetDevice(allocator_->Create());
    ASSERT_NE(device_, nullptr);
    device_->SetName(typeId);
    // kObjectId becomes the device's ID config value, as text.
    device_->SetConfigValue("ID", std::to_string(kObjectId));
    PluginHostCallbackSetup setup = host_.Setup();
    // Connects the device to host_, so answers set with host_.SetAnswer reach it.
    device_->SetHostCallback(setup.userValue, setup.callback);

    panel::AddPanelPages(pages_, typeId);
    // The host frame is parented into window_ and fills it through a layout with no margins.
    QWidget* frame = pages_.CreateHostWindow(&window_);
    ASSERT_NE(frame, nullptr);
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    frame->show();
    window_.resize(900, 640);
    // The device is attached only once the window is shown, and then tab 0 is selected.
    ShowWindow();
    pages_.AttachDevice(device_);
    ShowTab(0);
}

// Records the selected tab's page as currentPage_, then processes pending events so the page is
// shown before the caller reads it.
QWidget* PageFixture::ShowTab(int tab) {
    QTabWidget* tabs = pages_.GetFrame()->GetTabs();
    tabs->setCurrentIndex(tab);
    currentPage_ = tabs->currentWidget();
    QApplication::processEvents();
    return currentPage_;
}

// Queries the device for the given kind into a buffer of room records; the result is cut to the
// whole records in outputLength, so two and a half records' worth of bytes gives 2. A failing
// query is only a non-fatal failure and still returns what outputLength holds, 0 if the device
// leaves the zeroed query untouched.
std::vector<ControlOutputRecord> PageFixture::QueryRecords(int32_t kind, size_t room) {
    std::vector<ControlOutputRecord> records(room);
    PluginQuery query{};
    query.kind = kind;
    query.output = records.data();
    query.outputSize = static_cast<uint32_t>(room * sizeof(ControlOutputRecord));
    EXPECT_TRUE(device_->Query(query)) << "query kind " << kind;
    records.resize(query.outputLength / sizeof(ControlOutputRecord));
    return records;
}

// Returns the cell's rectangle in viewport coordinates, as clicks on table->viewport() need.
QRect PageFixture::CellRect(CEditableList* list, int row, int column) const {
    QTableWidget* table = Table(list);
    return table->visualRect(table->model()->index(row, column));
}

void PageFixture::DoubleClickCell(CEditableList* list, int row, int column) {
    QTableWidget* table = Table(list);
    // Scrolls first, so the centre is taken from a visible cell.
    table->scrollTo(table->model()->index(row, column));
    const QPoint centre = CellRect(list, row, column).center();
    if (list->GetSelectedRows() == QList<int>{row}) {
        // in the selected row a double click would open the editor twice: move there and F2
        table->setCurrentCell(row, column);
        table->setFocus();
        Press(table, Qt::Key_F2);
    } else {
        DoubleClick(table->viewport(), centre);
    }
}

// Clears the cell's text editor with select-all and Delete, types the text, then commits with
// Return.
void PageFixture::TypeInto(CEditableList* list, int row, int column, const QString& text) {
    DoubleClickCell(list, row, column);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no text editor opened";
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    TypeText(editor, text);
    Press(editor, Qt::Key_Return);
}

// Home goes to entry 0 whatever entry is current, so index counts from the top; Return commits the
// choice.
void PageFixture::PickInCell(CEditableList* list, int row, int column, int index) {
    DoubleClickCell(list, row, column);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr) << "no combo box opened";
    Press(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        Press(combo, Qt::Key_Down);
    }
    Press(combo, Qt::Key_Return);
}

// Clicks each listed option by index, toggling it, then commits with Return; an empty list commits
// the row unchanged.
void PageFixture::ToggleOptions(CEditableList* list, int row, int column,
                                const QList<int>& options) {
    DoubleClickCell(list, row, column);
    auto* box = list->findChild<CCheckImageListBox*>();
    ASSERT_TRUE(box != nullptr && box->isVisible()) << "no check list opened";
    for (int option : options) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->item(option)).center());
    }
    Press(box, Qt::Key_Return);
}

// Clicks the cell's check indicator rather than its centre; the style places the indicator inside
// the cell for a view item that has a check indicator.
void PageFixture::ClickCheckCell(CEditableList* list, int row, int column) {
    QTableWidget* table = Table(list);
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.rect = CellRect(list, row, column);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = table->style()
                           ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table)
                           .center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box);
}

// Moves the combo to entry index by key presses with no Return; in a dialog, the choice is then
// accepted by the dialog's own button.
void PageFixture::PickInList(QComboBox* list, int index) {
    list->setFocus();
    Press(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        Press(list, Qt::Key_Down);
    }
}

// Clicks the box's indicator, whose position the style decides.
void PageFixture::ClickBox(QAbstractButton* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

void PageFixture::TypeText(QWidget* widget, const QString& text) {
    for (QChar character : text) {
        // ASCII characters are sent as key clicks; any other character goes as Key_unknown
        // carrying the character as the event text.
        if (character.unicode() < 0x80) {
            QTest::keyClick(widget, character.toLatin1());
        } else {  // a character of another keyboard layout
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
        }
    }
}
