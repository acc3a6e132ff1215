// What a screen reader finds in the main window and the program's dialogs: every control a user
// acts on has a name (its label's text, or a name of its own where it has no label), every drop
// -down list has its label, and every column of a list its title.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeView>
#include <functional>
#include <memory>

#include "FrameTest.h"
#include "jobs/JobProgress.h"
#include "protocol/Connector.h"
#include "ui/AboutDlg.h"
#include "ui/ActivateControlDlg.h"
#include "ui/ClearEventLogDlg.h"
#include "ui/ConnectDlg.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceParamDlg.h"
#include "ui/DeviceSearchDlg.h"
#include "ui/DeviceTemplateDlg.h"
#include "ui/InsertCommandDlg.h"
#include "ui/LoadEventLogDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/LoadTemplateDlg.h"
#include "ui/NumberDlg.h"
#include "ui/PaneContainer.h"
#include "ui/PartitionParamDlg.h"
#include "ui/PocessSoftLoadDlg.h"
#include "ui/ProcessCommandDlg.h"
#include "ui/SettingsDlg.h"

namespace {

using uitest::FrameTest;

// The controls of a window (those below `skip` left out) that a screen reader would find
// without a name, described as "window class name".
QStringList UnnamedControls(QWidget* window, const QWidget* skip = nullptr) {
    // Findings collect here as "window class name reason" strings, so an empty list means the
    // window passes.
    QStringList unnamed;
    // findChildren searches every level below the window, so nested controls are checked too; the
    // same list is searched again for the labels of drop-down lists.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    // Example message: a CSettingsDlg with a QLineEdit named id1012 that has no name gives
    // "CSettingsDlg QLineEdit id1012 without a name".
    auto describe = [window](const QWidget* control, const QString& what) {
        return window->objectName() + " " + control->metaObject()->className() + " " +
               control->objectName() + " " + what;
    };
    for (QWidget* control : children) {
        // Hidden controls and everything under `skip` are ignored, and header views are passed
        // over here because their columns are checked through the tree view's model further down.
        if (!control->isVisible() || (skip != nullptr && skip->isAncestorOf(control)) ||
            qobject_cast<QHeaderView*>(control) != nullptr) {
            continue;
        }
        // A drop-down list is judged only by whether a label points at it, never by its accessible
        // name, and the continue keeps it out of the checks below.
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            // A drop-down list reads as its text; its label is told by the label's buddy.
            const bool labelled = std::any_of(children.begin(), children.end(), [box](QWidget* w) {
                auto* label = qobject_cast<QLabel*>(w);
                // A label whose text is empty does not count as labelling the box.
                return label != nullptr && label->buddy() == box && !label->text().isEmpty();
            });
            if (!labelled) {
                unnamed.append(describe(control, "without a label"));
            }
            continue;
        }
        // Only these kinds count as controls a user acts on; labels, frames and other containers
        // are never reported.
        const bool acted = qobject_cast<QLineEdit*>(control) != nullptr ||
                           qobject_cast<QAbstractButton*>(control) != nullptr ||
                           qobject_cast<QAbstractItemView*>(control) != nullptr ||
                           qobject_cast<QProgressBar*>(control) != nullptr ||
                           qobject_cast<QPlainTextEdit*>(control) != nullptr;
        if (!acted) {
            continue;
        }
        // The name comes from the accessibility layer, as a screen reader would get it, not from
        // accessibleName() alone; a missing interface counts as no name.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        if (shown == nullptr || shown->text(QAccessible::Name).isEmpty()) {
            unnamed.append(describe(control, "without a name"));
        }
        auto* view = qobject_cast<QTreeView*>(control);
        // The loop condition only lets a tree view with a visible header through, and every model
        // column then needs non-empty horizontal header text.
        for (int n = 0;
             view != nullptr && !view->isHeaderHidden() && n < view->model()->columnCount(); ++n) {
            if (view->model()->headerData(n, Qt::Horizontal).toString().isEmpty()) {
                unnamed.append(describe(control, QString("column %1 without a title").arg(n)));
            }
        }
    }
    return unnamed;
}

TEST_F(FrameTest, EveryControlOfTheWindowAndItsDialogsHasAName) {
    // The main window starts on the sample device tree, so its tree and panes have content to
    // check.
    WriteStore(uitest::kSampleTree);
    Start();
    // The window without the device pages, which their plug-ins make.
    EXPECT_EQ(UnnamedControls(&Frame(), Frame().GetPaneContainer()->GetClientParent()),
              QStringList{});

    // A connector with device id 1 and a progress object on it are needed to build the two
    // progress dialogs below.
    CConnector connector;
    connector.SetDeviceId(1);
    CJobProgress progress(connector);
    // The three CCreateDeviceDlg entries differ only in mode (0, 1 and 3); each gets one type and
    // a limit of three.
    auto fields = [](int mode) {
        CCreateDeviceDlg::Fields f;
        f.mode = mode;
        f.maxCount = 3;
        f.typeIds = {"SPI.TEST.01"};
        f.names = {"Тестовый СПИ"};
        return f;
    };
    QWidget* parent = &Frame();
    // Each entry builds its dialog only when called, so one dialog exists at a time and is
    // destroyed after its check; entries that use `progress` or Frame() capture by reference.
    const std::function<std::unique_ptr<QWidget>()> dialogs[] = {
        [=] { return std::make_unique<CAboutDlg>(parent); },
        [=] { return std::make_unique<CActivateControlDlg>("1", parent); },
        [=] { return std::make_unique<CClearEventLogDlg>(parent); },
        [=] {
            return std::make_unique<CConnectDlg>(CConnectDlg::Values{}, QStringList{"4.0"}, parent);
        },
        [=] { return std::make_unique<CCreateDeviceDlg>(fields(0), parent); },
        [=] { return std::make_unique<CCreateDeviceDlg>(fields(1), parent); },
        [=] { return std::make_unique<CCreateDeviceDlg>(fields(3), parent); },
        [=] { return std::make_unique<CDeviceParamDlg>(CDeviceParamDlg::Fields{}, parent); },
        [=] {
            auto search = std::make_unique<CDeviceSearchDlg>(parent);
            search->AddRecord(100, "Склад");
            return search;
        },
        [=] { return std::make_unique<CDeviceTemplateDlg>("Шаблон", QStringList{"a"}, parent); },
        [=] {
            return std::make_unique<CInsertCommandDlg>(std::vector<int32_t>{1, 2}, parent);
        },
        [=] { return std::make_unique<CLoadEventLogDlg>(EventLogParameters{}, parent); },
        [=] { return std::make_unique<CLoadSoftDlg>("", false, parent); },
        [=] { return std::make_unique<CLoadTemplateDlg>("Шаблоны", QStringList{"a"}, parent); },
        [=] { return std::make_unique<CNumberDlg>("", parent); },
        [=] { return std::make_unique<CPartitionParamDlg>("", parent); },
        [&] { return std::make_unique<CPocessSoftLoadDlg>(progress, "f.sbin", parent); },
        [&] { return std::make_unique<CProcessCommandDlg>(progress, false, parent); },
        [&] {
            CDeviceHelper& helper = Frame().GetDeviceHelper();
            // The device lister returns no serial devices, so the settings dialog does not depend
            // on the ports of the machine running the test.
            return std::make_unique<CSettingsDlg>(helper.GetConfig(), helper.GetUserInterface(),
                                                  parent, [] { return std::vector<std::string>{}; });
        },
    };
    for (const auto& make : dialogs) {
        std::unique_ptr<QWidget> dialog = make();
        // Showing the dialog and processing events makes its controls visible; otherwise the
        // isVisible filter would skip all of them.
        dialog->show();
        QApplication::processEvents();
        // The dialog's object name is printed with any failure to tell which dialog has the
        // unnamed control.
        EXPECT_EQ(UnnamedControls(dialog.get()), QStringList{})
            << dialog->objectName().toStdString();
    }
    connector.SetDeviceId(-1);
}

}  // namespace
