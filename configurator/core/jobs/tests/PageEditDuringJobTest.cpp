// A read-configuration job that creates partitions and panels while the user keeps editing the
// shown page of another transmitter: the GUI thread takes the device helper's lock every few
// milliseconds (each edit is saved and queued as a pending command) while the job's worker
// creates objects under it. (An object is driven by one thread at a time: the pages show an
// object outside the job.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "JobTestSupport.h"
#include "WaitLimit.h"
#include "base/CodeTables.h"
#include "jobs/JobProgress.h"

namespace {

// Ends the process when a test hangs: a deadlock cannot be undone from inside.
class CWatchdog {
public:
    explicit CWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(lock_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "the job and the page edits are deadlocked\n");
                  std::_Exit(3);
              }
          }) {}
    ~CWatchdog() {
        {
            std::lock_guard lock(lock_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// The job's progress as a modal dialog runs it: Qt's events are processed until the job ends,
// and meanwhile a timer types into the page every 2 ms.
class CEditingUserInterface : public CHeadlessUserInterface {
public:
    void SetEdit(QLineEdit* edit) { edit_ = edit; }
    int GetEdits() const { return edits_; }

    void RunJobProgress(CJobProgress& progress, const JobProgressOptions&) override {
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout,
                         [this] { edit_->setText(QString::number(++edits_)); });
        typing.start(2);
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
        while (!progress.HasJobEnded()) {
            progress.TakeMessages();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (std::chrono::steady_clock::now() > deadline) {
                progress.RequestStop();
            }
        }
        progress.TakeMessages();
    }

private:
    QLineEdit* edit_ = nullptr;
    int edits_ = 0;
};

class PageEditDuringJob : public jobtest::JobFixture {
protected:
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    CEditingUserInterface editingUi_;
};

TEST_F(PageEditDuringJob, ReadingTheConfigurationEndsWithTheChildrenWhileThePageIsEdited) {
    CWatchdog watchdog(testsupport::kWaitLimit + std::chrono::seconds(30));
    StartOverNet();
    Engine().SetCommandHandler(28, [](const devsim::SimRequest&) {
        // Two partitions with a master panel each, a second panel in partition 1, a module.
        return devsim::SimAnswer{0, {2, 1, 1, 0x61, 3, 1, 0, 0x61, 4, 2, 1, 0x61, 100, 5, 1, 0x62}};
    });
    CDeviceObject* transmitter = AddTransmitter();
    ASSERT_NE(transmitter, nullptr);
    CDeviceObject* shown = Add("SPI.TEST.01", jobtest::kDeviceId + 1, -1, 0, -1);
    ASSERT_NE(shown, nullptr);

    QWidget window;
    ASSERT_TRUE(shown->CreatePages(&window));
    ASSERT_TRUE(shown->AttachPages());
    auto* pageHost = static_cast<QWidget*>(shown->GetPageHost());
    ASSERT_NE(pageHost, nullptr);
    auto* edit = pageHost->findChild<QLineEdit*>("edit");
    ASSERT_NE(edit, nullptr);
    editingUi_.SetEdit(edit);

    const std::vector<CommandEntry> read{{transmitter->GetObjectId(), 28, 0}};
    CDeviceJobs(*helper_, editingUi_).ExecuteCommands(transmitter, read, false, false);

    EXPECT_GT(editingUi_.GetEdits(), 0);
    int partitions = 0;
    int panels = 0;
    for (CDeviceObject* object : helper_->GetObjects()) {
        partitions += object->GetKind() == kDeviceKindPar;
        panels += object->GetKind() == kDeviceKindPkp;
    }
    EXPECT_EQ(partitions, 2);
    EXPECT_EQ(panels, 3);
    const std::string store = ReadStore();
    EXPECT_NE(store.find("PAR.TEST.01"), std::string::npos);
    EXPECT_NE(store.find("PKP.TEST.01"), std::string::npos);
}

}  // namespace
