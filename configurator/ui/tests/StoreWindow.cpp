// The child process of StoreWindowTest: the program's window, started as the program starts,
// on a data folder and optionally under a limit of its address space or in a control group.
// Once the tree is first painted it writes what the window shows and ends; with "change", it
// first selects the first transmitter, so that its pages are shown, and renames it, which saves
// the store.
//
//   store_window <data folder> <output file> [<address space budget in bytes>|-]
//                [<control group folder>|-] [change]
//
// The budget is room above what the process holds when it starts; the process moves itself into
// the control group first thing. The output: a line "shown <top-level items of the tree>
// <objects>", then a line "box <text>" for every message box the start-up showed (its line
// breaks as "\n"), then with "change" a line "renamed" when the change was saved.

#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AddressSpaceLimit.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/QtTranslation.h"

namespace {

constexpr const char* kNewName = "Переименован";

// Moves this process into a control group; false when it cannot.
bool JoinGroup(const std::string& folder) {
    FILE* procs = std::fopen((folder + "/cgroup.procs").c_str(), "we");
    const bool joined = procs != nullptr && std::fprintf(procs, "%d\n", ::getpid()) > 0;
    return procs != nullptr && std::fclose(procs) == 0 && joined;
}

class CFirstPaint : public QObject {
public:
    CFirstPaint(CMainFrame& frame, std::string output, const std::vector<std::string>& boxes,
                bool change)
        : frame_(frame), output_(std::move(output)), boxes_(boxes), change_(change) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QMetaObject::invokeMethod(
                &frame_, [this] { Report(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report() {
        std::string text = "shown " + std::to_string(frame_.GetTree()->topLevelItemCount()) + " " +
                           std::to_string(frame_.GetDeviceHelper().GetObjects().size()) + "\n";
        for (std::string box : boxes_) {
            for (size_t at = box.find('\n'); at != std::string::npos; at = box.find('\n', at)) {
                box.replace(at, 1, "\\n");
            }
            text += "box " + box + "\n";
        }
        if (change_ && Rename()) {
            text += "renamed\n";
        }
        FILE* file = std::fopen(output_.c_str(), "we");
        const bool written = file != nullptr && std::fputs(text.c_str(), file) >= 0;
        const bool closed = file != nullptr && std::fclose(file) == 0;
        // The report is all this process is for: no orderly end.
        std::_Exit(written && closed ? 0 : 1);
    }

    // Selects the first transmitter, which shows its pages, and renames it: the store is saved.
    bool Rename() {
        QTreeWidgetItem* first = frame_.GetTree()->topLevelItem(0);
        CDeviceObject* object = first != nullptr ? frame_.GetTree()->GetItemObject(first) : nullptr;
        if (object == nullptr) {
            return false;
        }
        frame_.GetTree()->setCurrentItem(first);
        QApplication::processEvents();
        object->SetName(kNewName);
        return frame_.GetDeviceHelper().SaveObject(object);
    }

    CMainFrame& frame_;
    const std::string output_;
    const std::vector<std::string>& boxes_;
    const bool change_;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 6) {
        return 2;
    }
    const std::string budget = argc > 3 ? argv[3] : "-";
    const std::string group = argc > 4 ? argv[4] : "-";
    const bool change = argc > 5 && std::string(argv[5]) == "change";
    // In the group before anything of the program is made, as a service's program starts.
    if (group != "-" && !JoinGroup(group)) {
        return 4;
    }
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    if (budget != "-" &&
        !testsupport::LimitAddressSpace(std::strtoull(budget.c_str(), nullptr, 10))) {
        return 3;
    }
    QApplication application(argc, argv);
    InstallQtTranslation();
    std::vector<std::string> boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& request) {
        boxes.push_back(request.text.toStdString());
        return QMessageBox::Ok;
    });
    CMainFrame::Options options;
    options.folders = {argv[1], IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    options.stationLibraries = IRVAK_OUTPUT_DIR;
    CMainFrame frame(options);
    CFirstPaint watcher(frame, argv[2], boxes, change);
    frame.GetTree()->viewport()->installEventFilter(&watcher);
    frame.show();
    return QApplication::exec();
}
