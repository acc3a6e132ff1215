// One copy of the program holds a folder's store at a time: another copy on the same folder,
// in another process or in this one, neither reads nor writes it, and learns which process holds
// it; the lock goes with the copy that held it, however that copy ends.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

// Makes this process another user's, without the superuser's groups; false when it cannot.
bool BecomeUser(uid_t uid) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

std::string LockPath(const std::string& folder) {
    return JoinPath(folder, CDeviceHelper::kStoreLockFileName);
}

// A copy of the program holding a data folder's store: a device helper in a child process, or
// in this one.
class StoreHolder {
public:
    enum class Where { kChild, kThisProcess };

    // `uid`: the user the child runs as (0: this process's).
    StoreHolder(const std::string& folder, Where where, uid_t uid = 0) : where_(where) {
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
            if (uid != 0 && !BecomeUser(uid)) {
                ::_exit(4);
            }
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

// An unprivileged user of the system.
constexpr uid_t kOtherUser = 65534;

// Starts a child process as `uid` and gives `check`'s result back as its exit code; -1 when the
// child could not run or did not end by itself.
int RunAsUser(uid_t uid, const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(BecomeUser(uid) ? check() : 100);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                             : -1;
}

// A data folder that every user may write, and its store.
void ShareWithEveryUser(const std::string& folder) {
    for (std::string path = folder; path.size() > 1; path = path.substr(0, path.rfind('/'))) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (path.starts_with("/tmp/") || path == folder) {
            ASSERT_EQ(::chmod(path.c_str(), path == folder ? 0777 : (st.st_mode & 07777) | 0755),
                      0);
        }
    }
    ASSERT_EQ(::chmod(JoinPath(folder, CDeviceHelper::kStoreFileName).c_str(), 0666), 0);
}

// Root's copy and another user's share a folder whose store both may write: the lock, whoever
// made its file, keeps the second out, and a lock file that a copy of another user left behind
// is taken.
TEST_F(StoreLockTest, CopiesOfTwoUsersInOneFolderExcludeEachOther) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser, to run a copy as another user";
    }
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(1, "SPI.TEST.01",
                                     {{"Name", "Склад"}, {"DeviceID", "100"}, {"PID", "-1"}})));
    ShareWithEveryUser(DataFolder());
    const std::string folder = DataFolder();
    const pid_t root = ::getpid();

    // Root's copy holds the store: the other user's copy finds it held and writes nothing.
    Start();
    ASSERT_FALSE(helper_->IsStoreHeldElsewhere());
    const testsupport::FolderState held = testsupport::StateOf(folder);
    EXPECT_EQ(
        RunAsUser(
            kOtherUser,
            [&] {
                CHeadlessDeviceUserInterface ui;
                CDeviceHelper other(ui, CDeviceHelper::Folders{folder, IRVAK_TEST_PLUGIN_DIR});
                if (other.LoadStore() || !other.IsStoreHeldElsewhere()) {
                    return 1;
                }
                return other.GetStoreHolder() == root ? 0 : 2;
            }),
        0);
    EXPECT_EQ(testsupport::StateOf(folder), held);
    helper_.reset();

    // A copy of root's killed leaves its lock file; the other user's copy takes the lock, and
    // root's copy then finds it held by that copy.
    {
        StoreHolder killed(folder, StoreHolder::Where::kChild);
        ASSERT_TRUE(killed.IsHolding());
        ASSERT_TRUE(killed.End(true));
    }
    struct stat left {};
    ASSERT_EQ(::stat(LockPath(folder).c_str(), &left), 0);
    ASSERT_EQ(left.st_uid, 0u);
    StoreHolder other(folder, StoreHolder::Where::kChild, kOtherUser);
    ASSERT_TRUE(other.IsHolding());
    CHeadlessDeviceUserInterface ui;
    CDeviceHelper second(ui, CDeviceHelper::Folders{folder, IRVAK_TEST_PLUGIN_DIR});
    EXPECT_FALSE(second.LoadStore());
    EXPECT_TRUE(second.IsStoreHeldElsewhere());
    EXPECT_EQ(second.GetStoreHolder(), other.Pid());
    ASSERT_TRUE(other.End(false));
    EXPECT_FALSE(temp_.Exists("data/.devices.xml.lock"));
}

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
