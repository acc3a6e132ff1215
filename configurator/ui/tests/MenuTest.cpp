/*
 * A test harness for the main window's device context menu. RecordingJobs logs each job the menu
 * starts and reports success without touching a device. The free helpers find the open pop-up menu
 * or modal dialog by polling from the event loop, then drive it. MenuTest writes a store, restarts
 * the window and opens an item's menu with a right click or a key. Restart installs the recorder,
 * StartJobsOverNet then removes it so jobs run for real, and TearDown detaches whichever runner is
 * set before the window is torn down.
 */
#include "MenuTest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "DeviceTestSupport.h"
#include "ProgressDialogs.h"
#include "WaitLimit.h"
#include "base/CodeTables.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceMenu.h"

namespace uitest {

// Appends one Call and returns true, so the menu goes on as if the job had started.
bool RecordingJobs::ExecuteCommands(CDeviceObject* object,
                                    const std::vector<CommandEntry>& commands, bool closeWhenDone,
                                    bool followUp) {
    calls.push_back({.kind = "commands",
                     .objectId = object->GetObjectId(),
                     .commands = commands,
                     .closeWhenDone = closeWhenDone,
                     .followUp = followUp});
    return true;
}

bool RecordingJobs::RunPendingCommands(CDeviceObject* transmitter) {
    // The transmitter's pending commands are copied at the moment of the call, so later changes to
    // them are not recorded.
    calls.push_back({.kind = "pending",
                     .objectId = transmitter->GetObjectId(),
                     .commands = transmitter->GetPendingCommands()});
    return true;
}

bool RecordingJobs::DownloadEventLog(CDeviceObject* transmitter) {
    calls.push_back({.kind = "eventlog", .objectId = transmitter->GetObjectId()});
    return true;
}

bool RecordingJobs::UploadFirmware(CDeviceObject* object, const std::string& path,
                                   bool continuous) {
    calls.push_back({.kind = "firmware",
                     .objectId = object->GetObjectId(),
                     .path = path,
                     .continuous = continuous});
    return true;
}

QString DescribeMenu(const QMenu* menu) {
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            parts.append("-");
        } else if (action->menu() != nullptr) {
            parts.append("[" + DescribeMenu(action->menu()) + "]");
        } else {
            // mid(3) drops the first three characters of the object name, so "cmd12" shows as
            // "12", and a disabled item as "12~".
            parts.append(action->objectName().mid(3) + (action->isEnabled() ? "" : "~"));
        }
    }
    return parts.join(' ');
}

namespace {

// Calls `attempt` every 10 ms until it returns true, at most `times` times.
void Poll(std::function<bool()> attempt, int times) {
    // The function keeps a shared pointer to itself so each timer can call it again after Poll has
    // returned.
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [attempt = std::move(attempt), next](int left) {
        // `left` counts down from `times` to 0, so there are times+1 attempts; 300 gives 301
        // attempts about 10 ms apart, roughly 3 seconds.
        if (attempt() || left == 0) {
            return;
        }
        QTimer::singleShot(10, [next, left] { (*next)(left - 1); });
    };
    // The first attempt is queued rather than run now, so it fires from inside whatever blocking
    // event loop the caller enters next.
    QTimer::singleShot(0, [next, times] { (*next)(times); });
}

// The action of a menu that is or holds "cmd<id>".
QAction* ActionToward(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name ||
            (action->menu() != nullptr && action->menu()->findChild<QAction*>(name) != nullptr)) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

void WhenPopupOpens(std::function<void(QMenu*)> drive, std::shared_ptr<bool> opened) {
    Poll(
        [drive = std::move(drive), opened] {
            // This is null until the menu is actually shown, and false keeps the poll going.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return false;
            }
            *opened = true;
            drive(menu);
            return true;
        },
        300);
}

void ChooseWithKeys(QMenu* menu, int command) {
    const QString name = QString("cmd%1").arg(command);
    // The search follows at most three menu levels, one sub-menu opened with Right per level.
    for (int depth = 0; depth < 3 && menu != nullptr; ++depth) {
        QAction* target = ActionToward(menu, name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(target->isEnabled()) << name.toStdString();
        // Down is pressed at most 64 times, and the assertion below fails if the target was never
        // highlighted.
        for (int n = 0; n < 64 && menu->activeAction() != target; ++n) {
            QTest::keyClick(menu, Qt::Key_Down);
        }
        ASSERT_EQ(menu->activeAction(), target) << name.toStdString();
        // A plain item is chosen with Return, which ends the search.
        if (target->menu() == nullptr) {
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        QTest::keyClick(menu, Qt::Key_Right);
        menu = target->menu();
    }
    // Reached only after three nested sub-menus with no plain item.
    ADD_FAILURE() << "no item " << name.toStdString();
}

std::shared_ptr<bool> RejectAnyDialog() {
    auto opened = std::make_shared<bool>(false);
    // With 100 retries the poll gives up after about one second.
    Poll(
        [opened] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                *opened = true;
                dialog->reject();
                return true;
            }
            return false;
        },
        100);
    return opened;
}

void MenuTest::StartWith(const std::vector<StoredDevice>& devices) {
    WriteStore(devices);
    Restart();
}

void MenuTest::StartJobsOverNet(uint16_t port, const std::string& storeItems) {
    WriteData(CDeviceHelper::kIniFileName,
              "[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                  std::to_string(port) + "\r\n");
    WriteData(CDeviceHelper::kStoreFileName, devicetest::StoreText(storeItems));
    Restart();
    // This must come after Restart, which installs the recorder, so the menu runs real jobs over
    // the network.
    Frame().GetDeviceMenu().SetJobRunner(nullptr);
    Helper().SetAnswerTimeoutOverride(testsupport::kDeviceAnswerMs);
}

void MenuTest::Restart() {
    Start();
    Frame().GetDeviceMenu().SetJobRunner(&jobs_);
}

void MenuTest::TearDown() {
    if (frame_ != nullptr) {
        // The frame may never have been started; if it exists, the recorder is detached before
        // FrameTest destroys the window.
        Frame().GetDeviceMenu().SetJobRunner(nullptr);
    }
    FrameTest::TearDown();
}

bool MenuTest::RightClick(QTreeWidgetItem* item, const std::function<void(QMenu*)>& drive) {
    // For null, the point is 20 px in and 3 px above the viewport's bottom, below the last row.
    const QPoint point =
        item != nullptr ? LabelPoint(item) : QPoint(20, Tree()->viewport()->height() - 3);
    // The click selects the item; the menu itself comes from the context-menu event sent below.
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, point);
    QApplication::processEvents();
    auto opened = std::make_shared<bool>(false);
    // The poll is armed before sendEvent, because sendEvent does not return until the pop-up has
    // closed.
    WhenPopupOpens(drive, opened);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                            Tree()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(Tree()->viewport(), &event);
    QApplication::processEvents();
    // True only if `drive` ran on a menu.
    return *opened;
}

bool MenuTest::PressForMenu(Qt::Key key, Qt::KeyboardModifiers modifiers,
                            const std::function<void(QMenu*)>& drive) {
    auto opened = std::make_shared<bool>(false);
    WhenPopupOpens(drive, opened);
    Press(Tree(), key, modifiers);
    return *opened;
}

QString MenuTest::MenuOf(QTreeWidgetItem* item) {
    QString shown;
    EXPECT_TRUE(RightClick(item, [&](QMenu* menu) {
        shown = DescribeMenu(menu);
        menu->close();
    }));
    return shown;
}

void MenuTest::Choose(QTreeWidgetItem* item, int command) {
    EXPECT_TRUE(RightClick(item, [command](QMenu* menu) { ChooseWithKeys(menu, command); }));
}

std::vector<std::string> MenuTest::ChooseJob(QTreeWidgetItem* item, int command) {
    std::vector<std::string> rows;
    // The dialog watcher is armed before Choose so it is in place when the job's dialog opens.
    CloseWhenFinished<CProcessCommandDlg>(
        [&rows](CProcessCommandDlg& dialog) { rows = ProgressRows(dialog); });
    Choose(item, command);
    // The main window is the active one again once the dialog has gone.
    Frame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame(), testsupport::kWaitLimitMs));
    return rows;
}

int MenuTest::AddTransmitterByDialog(int serialNumber) {
    WhenDialogOpens<CCreateDeviceDlg>([serialNumber](CCreateDeviceDlg& dialog) {
        auto* number = Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        TypeText(number, QString::number(serialNumber));
        Press(number, Qt::Key_Return);
    });
    // The new transmitter is the root ID absent before the command; if no root was added, the
    // result is -1.
    const std::vector<int> before = RootIds();
    Choose(nullptr, CDeviceMenu::kCmdAddTransmitter);
    for (int id : RootIds()) {
        if (std::find(before.begin(), before.end(), id) == before.end()) {
            return id;
        }
    }
    return -1;
}

std::vector<int> MenuTest::PanelsOfPartition(int transmitterId, int partition) {
    std::vector<int> addresses;
    QTreeWidgetItem* transmitter = ItemOf(transmitterId);
    // An unknown transmitter yields an empty list.
    for (int n = 0; transmitter != nullptr && n < transmitter->childCount(); ++n) {
        CDeviceObject* child = Tree()->GetItemObject(transmitter->child(n));
        // Only partition items whose Address equals `partition` are read; the panels are their
        // children.
        if (child == nullptr || child->GetKind() != kDeviceKindPar ||
            child->GetAddress() != partition) {
            continue;
        }
        for (int id : ChildIds(transmitter->child(n))) {
            addresses.push_back(Object(id)->GetAddress());
        }
    }
    return addresses;
}

}  // namespace uitest
