// The child process of StoreWindowTest: the program's window, started as the program starts,
// on a data folder and optionally under a limit of its address space. Once the tree is first
// painted it writes what the window shows and ends.
//
//   store_window <data folder> <output file> [<address space budget in bytes>]
//
// The budget is room above what the process holds when it starts. The output: a line
// "shown <top-level items of the tree> <objects>", then a line "box <text>" for every message
// box the start-up showed (its line breaks as "\n").

#include <QApplication>
#include <QEvent>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AddressSpaceLimit.h"
#include "base/HugePageHeap.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/QtTranslation.h"

namespace {

class CFirstPaint : public QObject {
public:
    CFirstPaint(CMainFrame& frame, std::string output, const std::vector<std::string>& boxes)
        : frame_(frame), output_(std::move(output)), boxes_(boxes) {}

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
        FILE* file = std::fopen(output_.c_str(), "we");
        const bool written = file != nullptr && std::fputs(text.c_str(), file) >= 0;
        const bool closed = file != nullptr && std::fclose(file) == 0;
        // The report is all this process is for: no orderly end.
        std::_Exit(written && closed ? 0 : 1);
    }

    CMainFrame& frame_;
    const std::string output_;
    const std::vector<std::string>& boxes_;
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        return 2;
    }
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    if (argc == 4 && !testsupport::LimitAddressSpace(std::strtoull(argv[3], nullptr, 10))) {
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
    CFirstPaint watcher(frame, argv[2], boxes);
    frame.GetTree()->viewport()->installEventFilter(&watcher);
    frame.show();
    return QApplication::exec();
}
