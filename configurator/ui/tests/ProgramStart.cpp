// The child process of ProgramStartTest: the program as its main starts it (RunProgram), on a
// data folder with the test plug-ins, every message box answered and written down.
//
//   program_start <data folder> <output file>
//
// A program whose window runs writes the line "running" and keeps running until it is killed;
// one that ends writes "ended <exit code>". A line "box <text>" follows for every message box
// shown so far (its line breaks as "\n"). The output file appears whole.

#include <QApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "base/FileHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramStart.h"
#include "ui/QtTranslation.h"

namespace {

bool Report(const std::string& output, const std::string& state,
            const std::vector<std::string>& boxes) {
    std::string text = state + "\n";
    for (std::string box : boxes) {
        for (size_t at = box.find('\n'); at != std::string::npos; at = box.find('\n', at)) {
            box.replace(at, 1, "\\n");
        }
        text += "box " + box + "\n";
    }
    return WriteFileAtomically(output, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    QApplication application(argc, argv);
    InstallQtTranslation();
    const std::string output = argv[2];
    std::vector<std::string> boxes;
    SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& request) {
        boxes.push_back(request.text.toStdString());
        return QMessageBox::Ok;
    });
    // Runs once the window's event loop does.
    QTimer::singleShot(0, [&] {
        if (!Report(output, "running", boxes)) {
            QApplication::exit(3);
        }
    });
    CMainFrame::Options options;
    options.folders = {argv[1], IRVAK_TEST_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    options.stationLibraries = IRVAK_OUTPUT_DIR;
    const int code = RunProgram(options);
    return Report(output, "ended " + std::to_string(code), boxes) ? 0 : 3;
}
