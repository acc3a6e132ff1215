/*
 * Drives a page plug-in the way a host does. Open drops any earlier module, builds a CPluginModule
 * whose device class is picked by type-ID prefix, and loads its pages. It then creates an object
 * with an ID config and host callbacks, asks the plug-in for a frame inside the test window,
 * attaches the pages and shows the window. Every request goes through Send to the current object
 * index; answers and blocks can be run on a worker thread. Host callbacks are recorded, and
 * WriteCodes reads the parameter-change reports from forgotten_ onward. The grid and list helpers
 * drive editors with mouse and keys, and WhenShown polls for menus and modal dialogs that block
 * the code that opened them.
 */
#include "PageTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>
#include <cstring>
#include <thread>

#include "WaitLimit.h"
#include "panel/devices/ModuleDevices.h"
#include "transmitter/devices/TransmitterClasses.h"
#include "transmitter/modules/TransmitterPluginLoad.h"
#include "transmitter/pages/PageSets.h"
#include "widgets/EditableList.h"
#include "widgets/PropertyGrid.h"

namespace {

// The same ID goes into the "ID=" config and is checked in every reported write.
constexpr int32_t kFirstObjectId = 7;  // object n has the ID 7 + n

template <class TDevice>
std::unique_ptr<CDevice::Allocator> MakeAllocator(std::string_view typeId) {
    return std::make_unique<TDeviceAllocator<TDevice>>(std::string(typeId));
}

// The device class of every plug-in that shows pages of this library.
std::unique_ptr<CDevice::Allocator> AllocatorOf(std::string_view typeId) {
    struct Family {
        std::string_view prefix;
        std::unique_ptr<CDevice::Allocator> (*make)(std::string_view);
    };
    // The first matching prefix wins, so "SPI.Irvak.L3" and "SPI.Irvak.N3" must come before the
    // catch-all "SPI.Irvak.". For example, "SPI.Irvak.R6CDMA.02" gets the IrvakR6 class.
    static const Family kFamilies[] = {
        {"SPI.Irvak.L3", MakeAllocator<CDevice_SPI_IrvakL3>},
        {"SPI.Irvak.N3", MakeAllocator<CDevice_SPI_IrvakN3>},
        {"SPI.Irvak.", MakeAllocator<CDevice_SPI_IrvakR6>},
        {"SPI.LMR.01", MakeAllocator<CDevice_SPI_LMR_01>},
        {"SPI.PV.", MakeAllocator<CDevice_SPI_BUR1>},
        {"EXT.LN.01", MakeAllocator<CDevice_EXT_Ethernet>},
        {"EXT.ETHERNET", MakeAllocator<CDevice_EXT_Ethernet>},
        {"EXT.PX", MakeAllocator<CDevice_EXT_PX>},
        {"EXT.VR.01", MakeAllocator<CDevice_EXT_Rirovid>},
    };
    for (const Family& family : kFamilies) {
        if (typeId.starts_with(family.prefix)) {
            return family.make(typeId);
        }
    }
    // An unknown type ID throws instead of returning a null allocator.
    throw std::invalid_argument("no device class for " + std::string(typeId));
}

}  // namespace

void PageTest::SetUp() {
    WidgetTest::SetUp();
    // Every page message box is recorded and answered with Ok, so no dialog blocks a test.
    // TearDown puts the previous answerer back.
    previousAnswerer_ =
        SetPageMessageAnswerer([this](QWidget*, const QString& text, const QString& caption,
                                      QMessageBox::StandardButtons buttons) {
            messages_.push_back({text, caption, buttons});
            return QMessageBox::Ok;
        });
}

void PageTest::TearDown() {
    SetPageMessageAnswerer(previousAnswerer_);
    WidgetTest::TearDown();
}

void PageTest::Open(std::string_view typeId) {
    module_.reset();  // a plug-in opened before goes with its pages
    const PluginIdentity* identity = FindPluginIdentity(typeId);
    ASSERT_NE(identity, nullptr) << typeId;
    module_ = std::make_unique<CPluginModule>(*identity, AllocatorOf(typeId));
    // What the module's PluginLoad does.
    if (typeId.starts_with("SPI.")) {
        LoadTransmitterPlugin(module_->GetPages(), typeId);
    } else {
        AddPagesOfType(module_->GetPages(), typeId);
    }
    // Send addresses index_, so the object must exist before the page host is requested and the
    // pages are attached.
    NewObject();
    CreatePageHost();
    ASSERT_EQ(Attach(), kPluginStatusOk);
    ShowWindow();
    // Writes made while opening are dropped, so WriteCodes reports only what the test does
    // afterward.
    ForgetCallbacks();
}

void PageTest::CreatePageHost() {
    QWidget* parent = &window_;
    QWidget* frame = nullptr;
    // The request carries the parent pointer in and receives the frame pointer out; both are
    // passed by address together with their sizes.
    PluginRequest request = MakePluginRequest(&parent, sizeof parent, &frame, sizeof frame);
    ASSERT_EQ(Send(kPluginRequestCreatePages, request), kPluginStatusOk);
    ASSERT_NE(frame, nullptr);
    // The layout is created once; frames made later by RemakePageHost are added to the same
    // layout.
    if (window_.layout() == nullptr) {
        new QVBoxLayout(&window_);
    }
    window_.layout()->addWidget(frame);
    frame->show();
}

void PageTest::RemakePageHost() {
    // Deleting the frame also removes it from the window's layout before a new one is requested.
    delete Pages().GetFrame();
    CreatePageHost();
}

void PageTest::NewObject() {
    index_ = module_->CreateObject();
    ASSERT_GE(index_, 0);
    // Object n gets the ID 7 + n, so index 1 gives "ID=8". The size passed includes the
    // terminating null.
    const std::string config = "ID=" + std::to_string(kFirstObjectId + index_);
    PluginRequest request =
        MakePluginRequest(config.c_str(), static_cast<uint32_t>(config.size() + 1), nullptr, 0);
    ASSERT_EQ(Send(kPluginRequestImportConfig, request), kPluginStatusOk);
    PluginHostCallbackSetup setup = host_.Setup();
    request = MakePluginRequest(&setup, sizeof setup, nullptr, 0);
    ASSERT_EQ(Send(kPluginRequestSetHostCallback, request), kPluginStatusOk);
}

void PageTest::OpenAnotherObject() {
    NewObject();
    ASSERT_EQ(Attach(), kPluginStatusOk);
}

CDevice& PageTest::Device() const {
    // A missing device throws logic_error instead of yielding a null reference.
    std::shared_ptr<CDevice> device = module_->GetAllocator().GetDevice(index_);
    if (device == nullptr) {
        throw std::logic_error("no object");
    }
    return *device;
}

QTabWidget* PageTest::Tabs() const {
    return window_.findChild<QTabWidget*>();
}

void PageTest::ShowTab(int tab) {
    QTabBar* bar = Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_EQ(Tabs()->currentIndex(), tab);
}

int32_t PageTest::Send(int32_t code, PluginRequest& request) const {
    // The preset stays if the handler never writes a status.
    int32_t status = -7;
    module_->HandleRequest(index_, code, &request, &status);
    return status;
}

int32_t PageTest::Attach() {
    PluginRequest request = MakePluginRequest(nullptr, 0, nullptr, 0);
    return Send(kPluginRequestAttachPages, request);
}

int32_t PageTest::AcceptAnswer(int32_t code, std::vector<uint8_t> answer, bool onWorker) {
    // answer is held by value, so its buffer lives as long as the request, including on the worker
    // thread.
    PluginRequest request =
        MakePluginRequest(&code, sizeof code, answer.data(), static_cast<uint32_t>(answer.size()));
    int32_t status = -7;
    auto send = [&] { status = Send(kPluginRequestAcceptAnswer, request); };
    onWorker ? RunOnWorker(send) : send();
    return status;
}

int32_t PageTest::BuildBlock(int32_t code, std::vector<uint8_t>& block, bool onWorker) {
    // The output buffer is 4096 zero bytes. On success it is cut to outputLength (256 for block
    // 145); on failure it is emptied.
    block.assign(4096, 0);
    PluginRequest request =
        MakePluginRequest(&code, sizeof code, block.data(), static_cast<uint32_t>(block.size()));
    int32_t status = -7;
    auto send = [&] { status = Send(kPluginRequestBuildCommand, request); };
    onWorker ? RunOnWorker(send) : send();
    block.resize(status == kPluginStatusOk ? request.outputLength : 0);
    return status;
}

std::vector<int32_t> PageTest::WriteCodes() const {
    std::vector<int32_t> codes;
    const std::vector<HostRecorder::Call> calls = host_.Calls();
    for (size_t i = forgotten_; i < calls.size(); ++i) {
        if (calls[i].code != kHostCodeParameterChanged) {
            continue;
        }
        // Each report carries two int32 values: the object ID and the write code. A wrong size
        // adds a failure, but at most 8 bytes are copied.
        int32_t values[2] = {};
        EXPECT_EQ(calls[i].input.size(), sizeof values);
        std::memcpy(values, calls[i].input.data(), std::min(sizeof values, calls[i].input.size()));
        EXPECT_EQ(values[0], kFirstObjectId + index_) << "edit of another object";
        codes.push_back(values[1]);
    }
    return codes;
}

QTreeWidget* PageTest::GridTree(CPropertyGrid* grid) {
    return grid->findChild<QTreeWidget*>();
}

// Returns the first caption match under the first category with that name that holds it, or
// nullptr.
QTreeWidgetItem* PageTest::GridRow(CPropertyGrid* grid, const QString& category,
                                   const QString& caption) {
    QTreeWidget* tree = GridTree(grid);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        if (group->text(0) != category) {
            continue;
        }
        for (int j = 0; j < group->childCount(); ++j) {
            if (group->child(j)->text(0) == caption) {
                return group->child(j);
            }
        }
    }
    return nullptr;
}

void PageTest::ClickGridValue(CPropertyGrid* grid, const QString& category,
                              const QString& caption) {
    QTreeWidgetItem* row = GridRow(grid, category, caption);
    ASSERT_NE(row, nullptr) << category.toStdString() << " / " << caption.toStdString();
    QTreeWidget* tree = GridTree(grid);
    tree->scrollToItem(row);
    const QRect rect = tree->visualItemRect(row);
    ASSERT_FALSE(rect.isEmpty()) << caption.toStdString() << " is not shown";
    // After the row is scrolled into view, the click goes 20 px into the value column at the
    // height of the row's centre. An empty rectangle means the row is hidden.
    const QPoint value(tree->header()->sectionViewportPosition(1) + 20, rect.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, value);
}

void PageTest::TypeIntoGrid(CPropertyGrid* grid, const QString& category, const QString& caption,
                            const QString& text) {
    ClickGridValue(grid, category, caption);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no text editor opened for " << caption.toStdString();
    // Selecting all and pressing Delete clears the old text before typing, and Return commits the
    // edit.
    editor->selectAll();
    Press(editor, Qt::Key_Delete);
    TypeText(editor, text);
    Press(editor, Qt::Key_Return);
}

void PageTest::PickInGrid(CPropertyGrid* grid, const QString& category, const QString& caption,
                          const QString& label) {
    ClickGridValue(grid, category, caption);
    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no drop-down list opened for " << caption.toStdString();
    const int target = editor->findText(label);
    ASSERT_GE(target, 0) << label.toStdString() << " is not offered";
    // The loop takes at most count() steps, so a list that does not move ends at the assertion
    // instead of looping forever.
    for (int i = 0; i < editor->count() && editor->currentIndex() != target; ++i) {
        Press(editor, editor->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    ASSERT_EQ(editor->currentIndex(), target);
    Press(editor, Qt::Key_Return);
}

QLineEdit* PageTest::Edit(int control) const {
    // Only the current tab is searched, for a line edit named "id" followed by the number.
    return Tabs()->currentWidget()->findChild<QLineEdit*>(QStringLiteral("id%1").arg(control));
}

void PageTest::RetypeEdit(int control, const QString& text) {
    QLineEdit* edit = Edit(control);
    ASSERT_NE(edit, nullptr) << control;
    QTest::mouseClick(edit, Qt::LeftButton);
    Press(edit, Qt::Key_End);
    // Backspace is pressed from the end until the text is empty, at most 300 times.
    for (int i = 0; i < 300 && !edit->text().isEmpty(); ++i) {
        Press(edit, Qt::Key_Backspace);
    }
    TypeText(edit, text);
}

void PageTest::TypeIntoCell(CEditableList* list, int row, int column, const QString& text,
                            Qt::Key endKey) {
    auto* table = list->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    DoubleClick(table->viewport(), table->visualRect(index).center());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no text editor opened in " << row << "/" << column;
    editor->selectAll();
    Press(editor, Qt::Key_Delete);
    TypeText(editor, text);
    // Key_unknown leaves the editor open, so a test can check it before it is committed.
    if (endKey != Qt::Key_unknown) {
        Press(editor, endKey);
    }
}

void PageTest::WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    // The timer is parented to window_ and deletes itself through deleteLater. It polls every 10
    // ms and gives up after kWaitLimitMs / 10 tries, about kWaitLimitMs in all. The counter is
    // shared because the lambda is copied.
    auto* timer = new QTimer(&window_);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, find, act] {
        if (QWidget* widget = find(); widget != nullptr && widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        } else if (++*tries > testsupport::kWaitLimitMs / 10) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited window did not show";
        }
    });
    timer->start(10);
}

void PageTest::AnswerModalDialog(const QString& objectName, std::function<void(QDialog*)> answer) {
    WhenShown(
        [objectName]() -> QWidget* {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->objectName() == objectName ? modal : nullptr;
        },
        [answer](QWidget* dialog) { answer(qobject_cast<QDialog*>(dialog)); });
}

void PageTest::ChooseMenuAction(const QString& objectName, QStringList* texts) {
    // The texts of all actions are collected first when asked for, then the named action is
    // clicked at its centre.
    WhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
              [objectName, texts](QWidget* widget) {
                  auto* menu = static_cast<QMenu*>(widget);
                  for (const QAction* action : menu->actions()) {
                      if (texts != nullptr) {
                          texts->append(action->text());
                      }
                  }
                  QAction* action = menu->findChild<QAction*>(objectName);
                  ASSERT_NE(action, nullptr) << objectName.toStdString();
                  QTest::mouseClick(menu, Qt::LeftButton, {},
                                    menu->actionGeometry(action).center());
              });
}

void PageTest::ClickButton(QWidget* dialog, const QString& objectName) {
    auto* button = dialog->findChild<QPushButton*>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void PageTest::TypeText(QWidget* editor, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters go through keyClick. Other characters, such as Cyrillic ones, are sent
        // as a press and release of Key_unknown carrying the character as text, so the editor
        // still receives it.
        if (c.unicode() < 0x80) {
            QTest::keyClick(editor, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, editor, Qt::Key_unknown, QString(c), {});
            QTest::sendKeyEvent(QTest::Release, editor, Qt::Key_unknown, QString(c), {});
        }
    }
}
