// PluginLoad of every delivered module that shows pages of the transmitter pages library: the
// module opened as the program opens it, its page host created in a window (request 9) with the
// tabs of its type in order, each page of its class, and an object attached (request 10). The
// transmitter modules also ask for the connection password with the password dialog.
#include <dlfcn.h>

#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "WaitLimit.h"
#include "WidgetTest.h"
#include "plugin_framework/tests/HostRecorder.h"
#include "plugin_framework/tests/RunOnWorker.h"

namespace {

// One delivered module: its type, which also names its ".so", and its tabs in the order they are
// shown.
struct ModulePages {
    const char* typeId;
    std::vector<std::pair<QString, QString>> tabs;  // caption and page class
};

const std::pair<QString, QString> kNotification{"Оповещение", "CFrame_Notification"};
const std::pair<QString, QString> kExtended{"Дополнительно", "CFrame_Extended"};
// "Каналы связи" is served by the same page class as "Оповещение".
const std::pair<QString, QString> kChannels{"Каналы связи", "CFrame_Notification"};
const std::pair<QString, QString> kStrelets{"Конфигурация Стрелец", "CFrame_Rirovid"};

// Eighteen modules, each listed with its expected tab captions and page classes.
const ModulePages kModules[] = {
    {"SPI.Irvak.L3.02",
     {kNotification,
      kExtended,
      {"Интерфейс", "CFrame_Interface"},
      {"Конфигурация Астра", "CFrame_Astra"},
      kStrelets}},
    {"SPI.Irvak.W6.01", {kNotification, kExtended}},
    {"SPI.Irvak.R3.03", {kNotification, kExtended}},
    {"SPI.Irvak.R6.03", {kNotification, kExtended}},
    {"SPI.Irvak.R6CDMA.02", {kNotification, kExtended}},
    {"SPI.Irvak.L3", {kNotification, kExtended}},
    {"SPI.Irvak.R6", {kNotification, kExtended}},
    {"SPI.Irvak.R3.02", {kNotification, kExtended}},
    {"SPI.Irvak.R6.02", {kNotification, kExtended}},
    {"SPI.Irvak.R6CDMA", {kNotification, kExtended}},
    {"SPI.LMR.01", {kNotification, kExtended}},
    {"SPI.Irvak.N3", {kNotification, kExtended}},
    {"SPI.PV.02", {kChannels}},
    {"SPI.PV.01",
     {kChannels,
      {"Временные параметры соединения", "CFrame_ConnectionTimes"},
      {"Интерфейс", "CFrame_Interface"}}},
    {"EXT.LN.01", {kNotification}},
    {"EXT.ETHERNET", {kNotification}},
    {"EXT.PX", {kNotification}},
    {"EXT.VR.01", {kStrelets}},
};

// One module opened with dlopen and driven through its entry points. The library stays loaded
// until the process ends: its widgets' code must outlive every window.
class CLoadedModule {
public:
    explicit CLoadedModule(const std::string& typeId) {
        const std::string path = std::string(IRVAK_PLUGIN_DIR) + "/" + typeId + ".so";
        // RTLD_NOW resolves every symbol when the library opens. RTLD_LOCAL keeps each module's
        // symbols out of the lookup for modules loaded after it.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            ADD_FAILURE() << dlerror();
            // On failure the entry points stay null, so IsOpen reports false.
            return;
        }
        load_ = reinterpret_cast<PluginLoadFn>(dlsym(library, "PluginLoad"));
        create_ = reinterpret_cast<CreatePluginObjectFn>(dlsym(library, "CreatePluginObject"));
        handler_ = reinterpret_cast<PluginObjectHandlerFn>(dlsym(library, "PluginObjectHandler"));
    }
    bool IsOpen() const { return load_ != nullptr && create_ != nullptr && handler_ != nullptr; }

    // PluginLoad, then one object with an "ID" and the recorder as its program.
    int32_t LoadAndCreate(HostRecorder& host) {
        // The order matters: PluginLoad first, then an object, then its config, then the host
        // callbacks.
        load_();
        const int32_t index = create_();
        const std::string config = "ID=5";
        // The size includes the terminating NUL of "ID=5".
        Send(index, kPluginRequestImportConfig, config.c_str(),
             static_cast<uint32_t>(config.size() + 1), nullptr, 0);
        PluginHostCallbackSetup setup = host.Setup();
        Send(index, kPluginRequestSetHostCallback, &setup, sizeof setup, nullptr, 0);
        return index;
    }
    int32_t Send(int32_t index, int32_t code, const void* input, uint32_t inputSize, void* output,
                 uint32_t outputSize, uint32_t* outputLength = nullptr) {
        PluginRequest request = MakePluginRequest(input, inputSize, output, outputSize);
        // If the handler never writes the status, it is returned as -7.
        int32_t status = -7;
        handler_(index, code, &request, &status);
        // The output length is only passed back when the caller asks for it.
        if (outputLength != nullptr) {
            *outputLength = request.outputLength;
        }
        return status;
    }

private:
    PluginLoadFn load_ = nullptr;
    CreatePluginObjectFn create_ = nullptr;
    PluginObjectHandlerFn handler_ = nullptr;
};

class ModulePagesTest : public WidgetTest {
protected:
    QWidget* CreatePages(CLoadedModule& module, int32_t index) {
        QWidget* parent = &window_;
        QWidget* frame = nullptr;
        // Request 9 takes the parent window's pointer as input and writes the new frame's pointer
        // into `frame`.
        EXPECT_EQ(module.Send(index, kPluginRequestCreatePages, &parent, sizeof parent, &frame,
                              sizeof frame),
                  kPluginStatusOk);
        return frame;
    }

    HostRecorder host_;
};

TEST_F(ModulePagesTest, PluginLoadRegistersThePagesOfItsTypeInTabOrder) {
    // Each module's frame is added to this layout so that it sits inside the shown window.
    auto* layout = new QVBoxLayout(&window_);
    for (const ModulePages& expected : kModules) {
        SCOPED_TRACE(expected.typeId);
        CLoadedModule module(expected.typeId);
        ASSERT_TRUE(module.IsOpen());
        const int32_t index = module.LoadAndCreate(host_);
        QWidget* frame = CreatePages(module, index);
        ASSERT_NE(frame, nullptr);
        layout->addWidget(frame);
        auto* tabs = frame->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        std::vector<std::pair<QString, QString>> shown;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            shown.emplace_back(tabs->tabText(tab), tabs->widget(tab)->objectName());
        }
        EXPECT_EQ(shown, expected.tabs);
        // Request 10 attaches the object to the pages.
        EXPECT_EQ(module.Send(index, kPluginRequestAttachPages, nullptr, 0, nullptr, 0),
                  kPluginStatusOk);
        // The selected tab's caption goes to the program.
        ASSERT_FALSE(host_.Captions().empty());
        // The last caption sent to the recorder must be that of the module's first tab.
        EXPECT_EQ(host_.Captions().back(), expected.tabs.front().first.toStdString());
        // Hiding the frame lets the next module's frame be the one on show.
        frame->hide();
    }
}

TEST_F(ModulePagesTest, ATransmitterModuleAsksForThePasswordWithTheDialog) {
    CLoadedModule module("SPI.Irvak.R6.03");
    ASSERT_TRUE(module.IsOpen());
    const int32_t index = module.LoadAndCreate(host_);
    ASSERT_NE(CreatePages(module, index), nullptr);
    ShowWindow();
    bool asked = false;
    QTimer timer;
    int tries = 0;
    // Polls every 10 ms for the modal password dialog and cancels it when it appears. It gives up
    // after about kWaitLimitMs, that is, after kWaitLimitMs / 10 polls.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == "CPasswordDlg") {
            asked = true;
            timer.stop();
            static_cast<QDialog*>(modal)->reject();
        } else if (++tries > testsupport::kWaitLimitMs / 10) {
            timer.stop();
        }
    });
    timer.start(10);
    // Block 141 is the one that asks for the password.
    int32_t code = 141;
    uint8_t block[64] = {};
    int32_t status = kPluginStatusOk;
    // The block is built on a worker thread while this thread keeps handling events, so the dialog
    // comes up where the timer can find it.
    RunOnWorker([&] {
        status =
            module.Send(index, kPluginRequestBuildCommand, &code, sizeof code, block, sizeof block);
    });
    EXPECT_TRUE(asked);
    // Cancelling the dialog must make the build request fail.
    EXPECT_NE(status, kPluginStatusOk) << "a cancelled dialog fails the block";
}

}  // namespace
