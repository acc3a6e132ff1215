// The device helper's user interface on the GUI thread: calls from other threads arrive on the
// GUI thread, questions wait for their answer, and whatever may come under the helper's lock is
// queued and returns at once.
#include <QAbstractButton>
#include <QThread>
#include <chrono>
#include <future>
#include <thread>

#include "UiTest.h"
#include "WaitLimit.h"
#include "ui/QtUserInterface.h"

namespace {

using namespace std::chrono_literals;

class QtUserInterfaceTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_.SetTargets({nullptr,
                        [this](const QString& text) {
                            texts_.append(text);
                            onGuiThread_ = onGuiThread_ && QThread::currentThread() == thread_;
                        },
                        [this](int32_t objectId) {
                            refreshed_.push_back(objectId);
                            onGuiThread_ = onGuiThread_ && QThread::currentThread() == thread_;
                        }});
    }
    // Runs `work` on another thread; true when it ended within the limit without the GUI
    // thread processing events.
    static bool EndsOnItsOwn(const std::function<void()>& work) {
        auto done = std::async(std::launch::async, work);
        return done.wait_for(testsupport::kWaitLimit) == std::future_status::ready;
    }

    CQtUserInterface ui_;
    QThread* const thread_ = QThread::currentThread();
    QStringList texts_;
    std::vector<int32_t> refreshed_;
    bool onGuiThread_ = true;
};

TEST_F(QtUserInterfaceTest, RefreshesAndSaveFailuresFromOtherThreadsAreQueued) {
    ASSERT_TRUE(EndsOnItsOwn([this] {
        ui_.RefreshTreeItem(7);
        ui_.RefreshTreeItem(8);
        ui_.ReportSaveFailure("/data/devices.xml", "диск полон");
        ui_.ShowInformationText("Справка");
    }));
    EXPECT_TRUE(refreshed_.empty());
    EXPECT_TRUE(Boxes().empty());
    QApplication::processEvents();
    EXPECT_EQ(refreshed_, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(texts_, QStringList{"Справка"});
    EXPECT_TRUE(onGuiThread_);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(Boxes()[0].text,
              CQtUserInterface::MakeSaveFailureText("/data/devices.xml", "диск полон"));
    EXPECT_EQ(Boxes()[0].icon, QMessageBox::Critical);
}

// A box for later comes from a save that may hold the helper's lock: never shown at once.
TEST_F(QtUserInterfaceTest, ABoxForLaterIsQueuedFromEveryThread) {
    const auto warning = CUserInterface::MessageIcon::kWarning;
    ASSERT_TRUE(EndsOnItsOwn([&] { ui_.ShowMessageLater("Внимание", "С потока", warning); }));
    ui_.ShowMessageLater("Внимание", "С потока окна", warning);
    EXPECT_TRUE(Boxes().empty());
    QApplication::processEvents();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "С потока");
    EXPECT_EQ(Boxes()[1].text, "С потока окна");
    for (const MessageBoxRequest& box : Boxes()) {
        EXPECT_EQ(box.caption, "Внимание");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
    }
}

TEST_F(QtUserInterfaceTest, OnTheGuiThreadARefreshIsQueuedToo) {
    ui_.RefreshTreeItem(3);
    EXPECT_TRUE(refreshed_.empty()) << "the caller may hold the helper's lock";
    QApplication::processEvents();
    EXPECT_EQ(refreshed_, std::vector<int32_t>{3});
    ui_.ShowInformationText("Сразу");
    EXPECT_EQ(texts_, QStringList{"Сразу"});
}

TEST_F(QtUserInterfaceTest, AQuestionFromAWorkerIsAskedOnTheGuiThreadAndWaitsForTheAnswer) {
    AnswerYes(true);
    std::atomic<bool> answered{false};
    bool yes = false;
    std::thread worker([&] {
        yes = ui_.AskYesNo("Загрузка ПО", "Продолжить?");
        answered = true;
    });
    // The worker waits until the GUI thread has run the question.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, testsupport::kWaitLimitMs));
    worker.join();
    EXPECT_TRUE(yes);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Загрузка ПО");
    EXPECT_EQ(Boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    AnswerYes(false);
    EXPECT_FALSE(ui_.AskYesNo("Загрузка ПО", "Продолжить?"));
}

TEST_F(QtUserInterfaceTest, TheSameFailedSaveShowsOneBoxAtATime) {
    // While the first box is open, the same report again shows nothing more.
    int shown = 0;
    SetMessageBoxAnswerer([&](const MessageBoxRequest&) {
        if (++shown == 1) {
            ui_.ReportSaveFailure("/data/x.ini", "нет места");
            ui_.ReportSaveFailure("/data/y.ini", "нет места");
            QApplication::processEvents();
        }
        return QMessageBox::Ok;
    });
    ui_.ReportSaveFailure("/data/x.ini", "нет места");
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(shown, 2) << "x once, y once";
    ui_.ReportSaveFailure("/data/x.ini", "нет места");
    QApplication::processEvents();
    EXPECT_EQ(shown, 3) << "after its box closed, x may show again";
}

// A text with CR LF line ends (as the job dialogs' texts have) breaks its lines there on the
// screen.
TEST_F(QtUserInterfaceTest, ABoxBreaksItsLinesAtCrLf) {
    SetMessageBoxAnswerer({});
    QString shown;
    uitest::WhenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    ui_.ShowMessage("Загрузка завершена", "ВНИМАНИЕ!\r\nПодождите 60 секунд.",
                    CUserInterface::MessageIcon::kInformation);
    EXPECT_EQ(shown, "ВНИМАНИЕ!\nПодождите 60 секунд.");
}

}  // namespace
