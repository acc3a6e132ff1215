// One copy of the program holds a folder's store at a time: another copy on the same folder,
// in another process or in this one, neither reads nor writes it, and learns which process holds
// it; the lock goes with the copy that held it, however that copy ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FolderState.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;

// How long a child may take to load a store of one object.
constexpr int kChildStartMs = 30000;

std::string LockPath(const std::string& folder) {
    return JoinPath(folder, CDeviceHelper::kStoreLockFileName);
}

// A copy of the program holding a data folder's store: a device helper in a child process, or
// in this one.
class StoreHolder {
public:
    enum class Where { kChild, kThisProcess };

    StoreHolder(const std::string& folder, Where where) : where_(where) {
        if (where == Where::kThisProcess) {
            helper_ = std::make_unique<CDeviceHelper>(
                ui_, CDeviceHelper::Folders{folder, IRVAK_TEST_PLUGIN_DIR});
            holding_ = helper_->LoadStore();
            pid_ = ::getpid();
            return;
        }
        int ready[2];
        int end[2];
        if (::pipe(ready) != 0 || ::pipe(end) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(end[1]);
            HoldUntilTold(folder, ready[1], end[0]);
        }
        ::close(ready[1]);
        ::close(end[0]);
        end_ = end[1];
        pollfd loaded{ready[0], POLLIN, 0};
        char byte = 0;
        holding_ =
            pid_ > 0 && ::poll(&loaded, 1, kChildStartMs) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    StoreHolder(const StoreHolder&) = delete;
    StoreHolder& operator=(const StoreHolder&) = delete;
    ~StoreHolder() { End(true); }

    bool IsHolding() const { return holding_; }
    pid_t Pid() const { return pid_; }

    // Ends the copy, killed (SIGKILL) or by its own end; true when it ended that way.
    bool End(bool kill) {
        if (where_ == Where::kThisProcess) {
            helper_.reset();
            return true;
        }
        if (pid_ <= 0) {
            return false;
        }
        if (kill) {
            ::kill(pid_, SIGKILL);
        }
        ::close(end_);  // the word to end
        int status = 0;
        const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = 0;
        return reaped && (kill ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                               : WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

private:
    // The child: loads the store, says so on `ready`, and ends as the program ends once `end`
    // closes.
    [[noreturn]] static void HoldUntilTold(const std::string& folder, int ready, int end) {
        CHeadlessDeviceUserInterface ui;
        auto helper = std::make_unique<CDeviceHelper>(
            ui, CDeviceHelper::Folders{folder, IRVAK_TEST_PLUGIN_DIR});
        if (!helper->LoadStore() || helper->GetObjects().size() != 1) {
            ::_exit(2);
        }
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1) {
            ::_exit(3);
        }
        char word = 0;
        while (::read(end, &word, 1) > 0) {
        }
        helper.reset();
        ::_exit(0);
    }

    const Where where_;
    CHeadlessDeviceUserInterface ui_;
    std::unique_ptr<CDeviceHelper> helper_;
    pid_t pid_ = 0;
    int end_ = -1;
    bool holding_ = false;
};

class StoreLockTest : public HelperFixture {};

TEST_F(StoreLockTest, ASecondCopyNeitherReadsNorWritesAHeldStoreUntilTheHolderEnds) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(1, "SPI.TEST.01",
                                     {{"Name", "Склад"}, {"DeviceID", "100"}, {"PID", "-1"}})));
    using Where = StoreHolder::Where;
    const struct {
        const char* how;
        Where where;
        bool killed;
        bool lockFileLeft;
    } cases[] = {
        {"a process killed", Where::kChild, true, true},
        {"a process that ends", Where::kChild, false, false},
        {"a helper of this process that goes", Where::kThisProcess, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        StoreHolder holder(DataFolder(), c.where);
        ASSERT_TRUE(holder.IsHolding());
        const testsupport::FolderState held = testsupport::StateOf(DataFolder());

        CHeadlessDeviceUserInterface ui;
        auto second = std::make_unique<CDeviceHelper>(
            ui, CDeviceHelper::Folders{DataFolder(), IRVAK_TEST_PLUGIN_DIR});
        EXPECT_FALSE(second->LoadStore());
        EXPECT_TRUE(second->IsStoreHeldElsewhere());
        EXPECT_EQ(second->GetStoreHolder(), holder.Pid());
        EXPECT_TRUE(second->GetObjects().empty());
        // A new object is refused too (no plug-in was loaded), and nothing is saved.
        EXPECT_EQ(second->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
        second.reset();
        EXPECT_EQ(testsupport::StateOf(DataFolder()), held) << "the second copy wrote nothing";

        ASSERT_TRUE(holder.End(c.killed));
        EXPECT_EQ(temp_.Exists("data/.devices.xml.lock"), c.lockFileLeft);
        Start();
        EXPECT_FALSE(helper_->IsStoreHeldElsewhere());
        ASSERT_EQ(helper_->GetObjects().size(), 1u);
        EXPECT_EQ(helper_->GetObjects()[0]->GetName(), "Склад");
        std::string holderText;
        ASSERT_TRUE(ReadWholeFile(LockPath(DataFolder()), holderText));
        EXPECT_EQ(holderText, std::to_string(::getpid()) + "\n");
        helper_.reset();
        EXPECT_FALSE(temp_.Exists("data/.devices.xml.lock"));
    }
    EXPECT_TRUE(ui_.GetCalls().empty());
}

// The two copies of a folder would otherwise each save the whole store from their own tree, and
// take back each other's changes.
TEST_F(StoreLockTest, TwoHelpersOnOneFolderCannotUndoEachOthersChanges) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(1, "SPI.TEST.01",
                                     {{"Name", "Склад"}, {"DeviceID", "100"}, {"PID", "-1"}}) +
                        ListItemText(2, "SPI.TEST.01",
                                     {{"Name", "Офис"}, {"DeviceID", "200"}, {"PID", "-1"}})));
    Start();
    CHeadlessDeviceUserInterface ui;
    CDeviceHelper second(ui, CDeviceHelper::Folders{DataFolder(), IRVAK_TEST_PLUGIN_DIR});
    EXPECT_FALSE(second.LoadStore());
    EXPECT_EQ(second.GetStoreHolder(), ::getpid());
    EXPECT_EQ(second.FindObject(2), nullptr);

    CDeviceObject* warehouse = helper_->FindObject(1);
    warehouse->SetName("Склад 2");
    ASSERT_TRUE(helper_->SaveObject(warehouse));
    Start();
    EXPECT_EQ(helper_->FindObject(1)->GetName(), "Склад 2");
    EXPECT_EQ(helper_->FindObject(2)->GetName(), "Офис");
}

}  // namespace
