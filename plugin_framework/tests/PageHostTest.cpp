// The page host under Qt's offscreen platform: one window per plug-in, tabs that report their
// caption, edits that report their parameter, and reloads carried to the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "HostRecorder.h"
#include "RunOnWorker.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginModule.h"
#include "plugin_framework/test_plugins/TestDevices.h"
#include "plugin_framework/test_plugins/TestIdentities.h"
#include "plugin_framework/test_plugins/TestPages.h"

namespace {

// Any warning of Qt (a widget touched from another thread, a bad parent) fails the test.
void FailOnQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug and info messages pass; warnings and anything graver fail the current test.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ADD_FAILURE() << "Qt: " << message.toStdString();
    }
}

// A test page that remembers on which thread it was last loaded.
class CThreadCheckingPage : public CTestEditPage {
public:
    using CTestEditPage::CTestEditPage;
    // These counters are static and outlive each test, so `SetUp` resets them.
    static inline std::atomic<int> loads{0};
    static inline std::atomic<bool> loadedOffGuiThread{false};

protected:
    // Counts the load and notes a load made off the GUI thread before the base page fills its
    // controls.
    void Load() override {
        ++loads;
        if (QThread::currentThread() != qApp->thread()) {
            loadedOffGuiThread = true;
        }
        CTestEditPage::Load();
    }
};

// The page function given to the module. The expectations show tab 0 editing parameter 258 and tab
// 1 editing parameter 257.
void AddCheckingPages(CDeviceViewHelper& pages) {
    pages.AddPage(std::make_unique<CThreadCheckingPage>("Оповещение", 258));
    pages.AddPage(std::make_unique<CThreadCheckingPage>("Дополнительно", 257));
}

class PageHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler that was installed before is kept so `TearDown` can put it back.
        previousHandler_ = qInstallMessageHandler(FailOnQtWarning);
        CThreadCheckingPage::loads = 0;
        CThreadCheckingPage::loadedOffGuiThread = false;
        module_.Load();
    }
    void TearDown() override { qInstallMessageHandler(previousHandler_); }

    // A new object with an "ID" and the recorder as its program.
    int32_t NewObject(CPluginModule& module, int id) {
        // Gives the object "ID=<id>" (the size counts the terminating zero) and then the recorder
        // as its host. The ID is the object ID later reported with edits.
        int32_t index = module.CreateObject();
        std::string config = "ID=" + std::to_string(id);
        PluginRequest request = Record(config.c_str(), static_cast<uint32_t>(config.size() + 1));
        EXPECT_EQ(Run(module, index, kPluginRequestImportConfig, &request), kPluginStatusOk);
        PluginHostCallbackSetup setup = host_.Setup();
        request = Record(&setup, sizeof setup);
        EXPECT_EQ(Run(module, index, kPluginRequestSetHostCallback, &request), kPluginStatusOk);
        return index;
    }

    QWidget* CreatePages(CPluginModule& module, int32_t index, QWidget* parent) {
        QWidget* window = nullptr;
        // The parent pointer goes in as the input bytes; the window pointer comes back in the
        // output bytes, so the output length must equal a pointer's size.
        PluginRequest request = Record(&parent, sizeof parent, &window, sizeof window);
        EXPECT_EQ(Run(module, index, kPluginRequestCreatePages, &request), kPluginStatusOk);
        EXPECT_EQ(request.outputLength, sizeof window);
        return window;
    }

    int32_t Attach(CPluginModule& module, int32_t index) {
        PluginRequest request = Record();
        return Run(module, index, kPluginRequestAttachPages, &request);
    }

    // Sends the four-byte value 16 as the input, with the answer bytes handed over in the output
    // slot.
    int32_t AcceptAnswer(int32_t index, std::vector<uint8_t> answer) {
        const int32_t read = 16;
        PluginRequest request =
            Record(&read, 4, answer.data(), static_cast<uint32_t>(answer.size()));
        return Run(module_, index, kPluginRequestAcceptAnswer, &request);
    }

    static PluginRequest Record(const void* input = nullptr, uint32_t inputSize = 0,
                                void* output = nullptr, uint32_t outputSize = 0) {
        return MakePluginRequest(input, inputSize, output, outputSize);
    }

    static int32_t Run(CPluginModule& module, int32_t index, int32_t code, PluginRequest* request) {
        // Stays -7 if `HandleRequest` writes no status.
        int32_t status = -7;
        module.HandleRequest(index, code, request, &status);
        return status;
    }

    QLineEdit* Edit(int tab) {
        auto* page = dynamic_cast<CTestEditPage*>(module_.GetPages().GetPage(tab));
        return page != nullptr ? page->GetEdit() : nullptr;
    }

    // `argc_` and `argv_` are declared before `application_`, so they are built first and outlive
    // it, as `QApplication` needs.
    int argc_ = 1;
    char name_[16] = "page_host_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    QtMessageHandler previousHandler_ = nullptr;
    HostRecorder host_;
    // Members are destroyed in reverse order: the two parents go first, then `module_`, then
    // `host_`, and the application last.
    CPluginModule module_{
        kTestTransmitterIdentity,
        std::make_unique<TDeviceAllocator<CTestTransmitter>>(kTestTransmitterIdentity.typeId),
        AddCheckingPages};
    QWidget firstParent_;
    QWidget secondParent_;
};

TEST_F(PageHostTest, OneWindowServesEveryObjectOfThePlugin) {
    int32_t first = NewObject(module_, 1);
    int32_t second = NewObject(module_, 2);
    QWidget* window = CreatePages(module_, first, &firstParent_);
    ASSERT_NE(window, nullptr);
    // A second object gets the same window, and the window keeps the first object's parent.
    EXPECT_EQ(CreatePages(module_, second, &secondParent_), window);
    EXPECT_EQ(window->parentWidget(), &firstParent_);
    EXPECT_TRUE(window->isHidden()) << "the program shows it";
    QTabWidget* tabs = module_.GetPages().GetFrame()->GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Оповещение");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Дополнительно");
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::North);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(PageHostTest, AttachingShowsTheObjectAndReportsTheSelectedTab) {
    int32_t first = NewObject(module_, 1);
    int32_t second = NewObject(module_, 2);
    CreatePages(module_, first, &firstParent_);
    // Sets the second object's parameter 258 directly, before any attach, so the pages can show it
    // later.
    module_.GetAllocator().GetDevice(second)->SetParameterText(258, "45");

    EXPECT_EQ(Attach(module_, first), kPluginStatusOk);
    // Attaching loads the attached object's values: 60 is the first object's own value, and 45 is
    // the value set above.
    EXPECT_EQ(Edit(0)->text().toStdString(), "60");
    EXPECT_EQ(Attach(module_, second), kPluginStatusOk);
    EXPECT_EQ(Edit(0)->text().toStdString(), "45");
    EXPECT_EQ(Edit(1)->text().toStdString(), "3");

    module_.GetPages().GetFrame()->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(Attach(module_, second), kPluginStatusOk) << "attaching again reloads";
    // Three attaches and a tab switch give four captions: the first two attaches report tab 0,
    // then the switch and the last attach report tab 1.
    EXPECT_EQ(host_.Captions(), (std::vector<std::string>{"Оповещение", "Оповещение",
                                                          "Дополнительно", "Дополнительно"}));
    // The recorded type ID is the plug-in's type ID.
    EXPECT_EQ(host_.CallsOf(kHostCodeTabShown).back().typeId, "SPI.TEST.01");
    EXPECT_TRUE(host_.Edits().empty()) << "loading the pages reports no edit";
    // Three attaches times two pages gives six loads; the tab switch loads nothing.
    EXPECT_EQ(CThreadCheckingPage::loads.load(), 6);
}

TEST_F(PageHostTest, AnEditReportsTheObjectAndTheParametersCommand) {
    int32_t index = NewObject(module_, 12);
    CreatePages(module_, index, &firstParent_);
    Attach(module_, index);
    // Setting the text stores the value in the attached object and reports object 12 with command
    // 15.
    Edit(0)->setText("75");
    EXPECT_EQ(module_.GetAllocator().GetDevice(index)->GetParameterText(258), "75");
    EXPECT_EQ(host_.Edits(), (std::vector<std::pair<int32_t, int32_t>>{{12, 15}}));
}

TEST_F(PageHostTest, AnAnswerFromAWorkerThreadReloadsThePagesOnTheGuiThread) {
    int32_t index = NewObject(module_, 3);
    int32_t other = NewObject(module_, 4);
    CreatePages(module_, index, &firstParent_);
    Attach(module_, index);
    const int loadsBefore = CThreadCheckingPage::loads.load();

    RunOnWorker([&] {
        // The expectations below show that this answer leaves 45 in tab 0 and 7 in tab 1.
        EXPECT_EQ(AcceptAnswer(index, {0x07, 0, 0, 0, 0x2D, 0, 1, 0}), kPluginStatusOk);
        EXPECT_EQ(AcceptAnswer(other, {0x01, 0, 0, 0, 0x09, 0, 1, 0}), kPluginStatusOk);
    });
    EXPECT_FALSE(CThreadCheckingPage::loadedOffGuiThread.load());
    // Both pages reload once, for the attached object's answer only; the answer for `other` causes
    // no reload.
    EXPECT_EQ(CThreadCheckingPage::loads.load(), loadsBefore + 2)
        << "only the attached object's answer reloads";
    EXPECT_EQ(Edit(0)->text().toStdString(), "45");
    EXPECT_EQ(Edit(1)->text().toStdString(), "7");
    // A reload that follows an answer reports no edit to the host.
    EXPECT_TRUE(host_.Edits().empty());
}

TEST_F(PageHostTest, RequestsFromAWorkerThreadCreateAndDetachPagesOnTheGuiThread) {
    int32_t index = NewObject(module_, 5);
    QWidget* window = nullptr;
    RunOnWorker([&] {
        window = CreatePages(module_, index, &firstParent_);
        Attach(module_, index);
    });
    ASSERT_NE(window, nullptr);
    // The window is created on the GUI thread even though a worker made the request.
    EXPECT_EQ(window->thread(), qApp->thread());
    EXPECT_EQ(module_.GetPages().GetAttachedDevice(),
              module_.GetAllocator().GetDevice(index).get());
    EXPECT_FALSE(CThreadCheckingPage::loadedOffGuiThread.load());

    RunOnWorker([&] { EXPECT_EQ(module_.DeleteObject(index), 1); });
    EXPECT_EQ(module_.GetPages().GetAttachedDevice(), nullptr);
    // Detaching clears the attached object but leaves the values that were last loaded in the
    // controls.
    EXPECT_EQ(Edit(0)->text().toStdString(), "60") << "the controls stay as they were";
    // The index freed by the deletion is given to the next object.
    EXPECT_EQ(module_.CreateObject(), index);
}

TEST_F(PageHostTest, DeletingAnotherObjectLeavesThePagesAlone) {
    int32_t shown = NewObject(module_, 6);
    int32_t other = NewObject(module_, 7);
    CreatePages(module_, shown, &firstParent_);
    Attach(module_, shown);
    // Deleting an object that is not attached keeps the attached one in place.
    EXPECT_EQ(module_.DeleteObject(other), 1);
    EXPECT_EQ(module_.GetPages().GetAttachedDevice(),
              module_.GetAllocator().GetDevice(shown).get());
    EXPECT_EQ(module_.DeleteObject(shown), 1);
    EXPECT_EQ(module_.GetPages().GetAttachedDevice(), nullptr);
}

TEST_F(PageHostTest, APluginWithoutPagesStillAnswersWithAnEmptyWindow) {
    // This module is built without a page function.
    CPluginModule bus(kTestBusIdentity,
                      std::make_unique<TDeviceAllocator<CTestBus>>(kTestBusIdentity.typeId));
    bus.Load();
    int32_t index = NewObject(bus, 8);
    QWidget* window = CreatePages(bus, index, &firstParent_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(bus.GetPages().GetFrame()->GetTabs()->count(), 0);
    EXPECT_EQ(Attach(bus, index), kPluginStatusOk);
    EXPECT_EQ(Attach(bus, index), kPluginStatusOk);
    // Each attach still reports a tab-shown call, whose input is empty because there is no tab.
    ASSERT_EQ(host_.CallsOf(kHostCodeTabShown).size(), 2u);
    EXPECT_TRUE(host_.CallsOf(kHostCodeTabShown)[0].input.empty());
}

TEST_F(PageHostTest, TheWindowGoesWithTheModule) {
    // The `QPointer` turns null once the window is destroyed, which lets the test outlive the
    // module.
    QPointer<QWidget> window;
    {
        CPluginModule panel(
            kTestPanelIdentity,
            std::make_unique<TDeviceAllocator<CTestPanel>>(kTestPanelIdentity.typeId),
            AddTestPanelPages);
        panel.Load();
        int32_t index = NewObject(panel, 9);
        window = CreatePages(panel, index, &firstParent_);
        Attach(panel, index);
        ASSERT_NE(window, nullptr);
    }
    // The window is gone when the module is, even though it was a child of `firstParent_`, which
    // still lives.
    EXPECT_EQ(window, nullptr) << "no widget of an unloaded library may stay behind";
    EXPECT_TRUE(firstParent_.findChildren<QWidget*>().isEmpty());
}

}  // namespace
