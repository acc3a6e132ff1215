// Opens device plug-in modules as the program does and saves a PNG of each of their pages,
// named <type id>-<page class>.png. The channel page shows its first channel selected.
//
//   page_screenshots --plugins <folder> --out <folder> [type id ...]
//
// Without type ids it takes one transmitter of each command set, every tab of SPI.Irvak.L3.02
// and of the PV series, and the extension modules that show the transmitter pages.
#include <dlfcn.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "IrvakPluginApi.h"

namespace {

// Used only when no type ids are given on the command line; each entry names a module file <type
// id>.so in the plug-in folder.
const QStringList kDefaultTypeIds = {
    "SPI.Irvak.L3.02", "SPI.Irvak.W6.01", "SPI.Irvak.R6", "SPI.Irvak.R6CDMA", "SPI.PV.02",
    "SPI.PV.01",       "EXT.LN.01",       "EXT.ETHERNET", "EXT.PX",           "EXT.VR.01"};
// The size of the program's page pane on a small screen.
constexpr QSize kPaneSize(720, 480);

// The three entry points looked up in one opened library; OpenModule reports success only when all
// three were found, so callers may use every pointer without a null check.
struct Module {
    PluginLoadFn load = nullptr;
    CreatePluginObjectFn create = nullptr;
    PluginObjectHandlerFn handler = nullptr;
};

// RTLD_NOW makes an unresolved symbol fail at dlopen rather than at the first call, and RTLD_LOCAL
// keeps one module's symbols from resolving another module's. A failed dlopen is printed from
// dlerror; a missing entry point only returns false, without a message.
bool OpenModule(const QString& folder, const QString& typeId, Module& module) {
    const std::string path = QDir(folder).filePath(typeId + ".so").toStdString();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "page_screenshots: %s\n", dlerror());
        return false;
    }
    module.load = reinterpret_cast<PluginLoadFn>(dlsym(library, "PluginLoad"));
    module.create = reinterpret_cast<CreatePluginObjectFn>(dlsym(library, "CreatePluginObject"));
    module.handler = reinterpret_cast<PluginObjectHandlerFn>(dlsym(library, "PluginObjectHandler"));
    return module.load != nullptr && module.create != nullptr && module.handler != nullptr;
}

// The handler writes its status through the last pointer; status starts at -1, so a handler that
// leaves it untouched reads as a failure to callers comparing with kPluginStatusOk.
int32_t Send(const Module& module, int32_t index, int32_t code, const void* input,
             uint32_t inputSize, void* output, uint32_t outputSize) {
    PluginRequest request = MakePluginRequest(input, inputSize, output, outputSize);
    int32_t status = -1;
    module.handler(index, code, &request, &status);
    return status;
}

// Saves every tab of one module; false when something could not be done.
bool SaveTabs(const QString& pluginFolder, const QString& typeId, const QDir& out) {
    Module module;
    if (!OpenModule(pluginFolder, typeId, module)) {
        return false;
    }
    // PluginLoad runs before CreatePluginObject, whose index is checked below, where a negative
    // index means no object was made.
    module.load();
    const int32_t index = module.create();
    // The window lives on the stack until return, so every grab in the loop happens while it and
    // the plug-in's frame still exist.
    QWidget window;
    window.setWindowTitle(typeId);
    QWidget* parent = &window;
    // The create-pages request takes the address of the parent pointer as input and writes the new
    // frame's pointer into frame as output.
    QWidget* frame = nullptr;
    if (index < 0 || Send(module, index, kPluginRequestCreatePages, &parent, sizeof parent, &frame,
                          sizeof frame) != kPluginStatusOk) {
        std::fprintf(stderr, "page_screenshots: %s makes no page host\n", qPrintable(typeId));
        return false;
    }
    // The status of the attach request is not checked; pages are shot either way.
    Send(module, index, kPluginRequestAttachPages, nullptr, 0, nullptr, 0);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    frame->show();
    // At least the pane size, but never below what the layout needs: a minimum hint of 800x400
    // gives 800x480.
    window.resize(kPaneSize.expandedTo(window.minimumSizeHint()));
    window.show();
    // Only the first tab widget under the frame is used; without one the loop runs zero times and
    // the module counts as saved with no file written.
    auto* tabs = frame->findChild<QTabWidget*>();
    bool saved = true;
    for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QWidget* page = tabs->widget(tab);
        if (auto* channels = page->findChild<QTreeWidget*>("id1004"); channels != nullptr) {
            channels->setCurrentItem(channels->topLevelItem(0));
        }
        // Lets the tab switch and the channel selection paint before the window is grabbed.
        QApplication::processEvents();
        // Files are named by the page's object name, so two pages with the same object name write
        // the same file and the later one remains.
        const QString file = out.filePath(typeId + "-" + page->objectName() + ".png");
        if (!window.grab().save(file, "PNG")) {
            std::fprintf(stderr, "page_screenshots: cannot write %s\n", qPrintable(file));
            // A failed write marks the module as failed but the remaining tabs are still saved.
            saved = false;
        }
    }
    return saved;
}

}  // namespace

// Exit code 2 for missing options, 1 when the output folder cannot be made or any module failed, 0
// otherwise.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("page_screenshots");
    QCommandLineParser parser;
    parser.setApplicationDescription("Saves a PNG of every page of device plug-in modules.");
    parser.addHelpOption();
    const QCommandLineOption plugins("plugins", "The folder of the plug-in modules.", "folder");
    const QCommandLineOption out("out", "The folder the PNGs go to.", "folder");
    parser.addOption(plugins);
    parser.addOption(out);
    parser.addPositionalArgument("type-ids", "The plug-ins to show (default: a set of each).");
    parser.process(application);
    if (!parser.isSet(plugins) || !parser.isSet(out)) {
        // showHelp prints the help and ends the process with code 2; it does not return.
        parser.showHelp(2);
    }
    const QDir outFolder(parser.value(out));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outFolder.path())) {
        std::fprintf(stderr, "page_screenshots: cannot make %s\n", qPrintable(outFolder.path()));
        return 1;
    }
    QStringList typeIds = parser.positionalArguments();
    if (typeIds.isEmpty()) {
        typeIds = kDefaultTypeIds;
    }
    // Every requested module is tried even after one fails; result only records that some failure
    // happened.
    int result = 0;
    for (const QString& typeId : typeIds) {
        if (!SaveTabs(parser.value(plugins), typeId, outFolder)) {
            result = 1;
        }
    }
    return result;
}
