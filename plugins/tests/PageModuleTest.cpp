/*
 * Opens each delivered plug-in library from the plug-in folder, binds its four entry points and
 * runs PluginLoad once per type id, keeping the module for the rest of the process. For every type
 * id, ForEveryTab creates an object, sends it an "ID=5" configuration, the recording host
 * callbacks, the page-creation request with the window as parent and the attach request, then
 * shows each tab in turn for the visitor and removes the object. The page host frames are held as
 * guarded pointers so that DestroyPageHosts deletes only those still alive. Send routes a request
 * through the current module's handler with the current object index, so OpenPages sets both
 * before any request.
 */
#include "PageModuleTest.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "base/FileHelpers.h"
#include "base/SharedLibrary.h"

// It stays open until the process ends: its widgets' code must outlive every window.
struct PageModuleTest::Module {
    CSharedLibrary library;
    CreatePluginObjectFn create = nullptr;
    DeletePluginObjectFn remove = nullptr;
    PluginObjectHandlerFn handler = nullptr;
};

// Null when the module cannot be opened.
PageModuleTest::Module* PageModuleTest::Load(const std::string& typeId) {
    // Keyed by type id; operator[] inserts an empty slot first, so a module that fails to open
    // leaves a null entry and the next call tries again.
    static std::map<std::string, std::unique_ptr<Module>> modules;
    std::unique_ptr<Module>& module = modules[typeId];
    if (module != nullptr) {
        return module.get();
    }
    auto opened = std::make_unique<Module>();
    PluginLoadFn load = nullptr;
    if (!opened->library.Open(std::string(IRVAK_PLUGIN_DIR) + "/" + typeId + ".so")) {
        ADD_FAILURE() << opened->library.GetError();
        return nullptr;
    }
    if (!opened->library.Bind("PluginLoad", load) ||
        !opened->library.Bind("CreatePluginObject", opened->create) ||
        !opened->library.Bind("DeletePluginObject", opened->remove) ||
        !opened->library.Bind("PluginObjectHandler", opened->handler)) {
        ADD_FAILURE() << "entry points missing";
        return nullptr;
    }
    // PluginLoad runs only after all four entry points are bound, and only once per type id
    // because the module is cached next.
    load();
    module = std::move(opened);
    return module.get();
}

std::vector<std::string> PageModuleTest::DeliveredTypeIds() {
    std::vector<std::string> files;
    EXPECT_TRUE(FindFiles(IRVAK_PLUGIN_DIR, "*.so", files, false));
    std::vector<std::string> typeIds;
    for (const std::string& file : files) {
        // Drops the three characters of ".so", so "PKP.TOLB.so" gives the type id "PKP.TOLB".
        typeIds.push_back(file.substr(0, file.size() - 3));
    }
    return typeIds;
}

QAbstractItemView* AsView(QWidget* widget) {
    // Qt's header views are item views too; excluding them keeps a table's header from counting as
    // a view of its own.
    return qobject_cast<QHeaderView*>(widget) != nullptr ? nullptr
                                                         : qobject_cast<QAbstractItemView*>(widget);
}

int PageModuleTest::ForEveryTab(
    const std::function<void(const std::string&, const QString&, QWidget*)>& visit) {
    // The layout is made on the first call only; later calls add their frames to it.
    if (window_.layout() == nullptr) {
        new QVBoxLayout(&window_);
    }
    ShowWindow();
    int count = 0;
    for (const std::string& typeId : DeliveredTypeIds()) {
        SCOPED_TRACE(typeId);
        QWidget* frame = OpenPages(typeId);
        // Load or the requests already reported the failure, so the module's tabs are skipped.
        if (frame == nullptr) {
            continue;
        }
        window_.layout()->addWidget(frame);
        frames_.emplace_back(frame);
        frame->show();
        auto* tabs = frame->findChild<QTabWidget*>();
        EXPECT_NE(tabs, nullptr);
        for (int tab = 0; tabs != nullptr && tab < tabs->count(); ++tab) {
            // Processing events lets the newly selected tab show and lay out its page before the
            // visitor reads it.
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            visit(typeId, tabs->tabText(tab), tabs->widget(tab));
            ++count;
        }
        // Hidden, not destroyed: the frame stays in the window's layout until DestroyPageHosts.
        frame->hide();
        // The object goes (and with it the pages' hold of it) before its recording host does.
        module_->remove(index_);
    }
    return count;
}

void PageModuleTest::DestroyPageHosts() {
    for (const QPointer<QWidget>& frame : frames_) {
        // Deleting a null pointer does nothing, so frames already destroyed with their parent are
        // skipped.
        delete frame.data();
    }
    frames_.clear();
}

QWidget* PageModuleTest::OpenPages(const std::string& typeId) {
    Module* module = Load(typeId);
    if (module == nullptr) {
        return nullptr;
    }
    module_ = module;
    // The object index returned here goes with every later Send until the next OpenPages.
    index_ = module->create();
    const std::string config = "ID=5";
    // The size counts the terminating null, so the module receives a C string.
    Send(kPluginRequestImportConfig, config.c_str(), static_cast<uint32_t>(config.size() + 1),
         nullptr, 0);
    PluginHostCallbackSetup setup = host_.Setup();
    Send(kPluginRequestSetHostCallback, &setup, sizeof setup, nullptr, 0);
    QWidget* parent = &window_;
    QWidget* frame = nullptr;
    // The module writes the new page host into `frame` through the output buffer.
    EXPECT_EQ(Send(kPluginRequestCreatePages, &parent, sizeof parent, &frame, sizeof frame),
              kPluginStatusOk);
    EXPECT_EQ(Send(kPluginRequestAttachPages, nullptr, 0, nullptr, 0), kPluginStatusOk);
    return frame;
}

int32_t PageModuleTest::Send(int32_t code, const void* input, uint32_t inputSize, void* output,
                             uint32_t outputSize) {
    PluginRequest request = MakePluginRequest(input, inputSize, output, outputSize);
    // Returned as is when the handler writes no status.
    int32_t status = -7;
    module_->handler(index_, code, &request, &status);
    return status;
}
