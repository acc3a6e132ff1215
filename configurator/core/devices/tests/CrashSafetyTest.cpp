// A process killed (SIGKILL) while it saves a large store never leaves a devices.xml that fails
// to load.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "DeviceTestSupport.h"
#include "WaitLimit.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;

// With 2000 objects the store is large, so each save writes a sizeable file and the kill has a
// wide window to land inside a write.
constexpr int kObjectCount = 2000;

// Returns -1 when the file does not load or has no list. That value can never equal kObjectCount,
// so the check after a kill fails on it.
int CountListItems(const std::string& path) {
    CXmlHelper document;
    if (document.LoadXmlFile(path) != XmlLoadResult::kLoaded || document.GetList() == nullptr) {
        return -1;
    }
    int count = 0;
    for (TiXmlElement* item = document.GetList()->FirstChildElement("listitem"); item != nullptr;
         item = item->NextSiblingElement("listitem")) {
        ++count;
    }
    return count;
}

// The child: loads the store and saves one object after another until it is killed. It signals
// on `ready` once the first save is done. Never returns.
[[noreturn]] void SaveForever(const std::string& dataFolder, int ready) {
    CHeadlessDeviceUserInterface ui;
    CDeviceHelper helper(ui, CDeviceHelper::Folders{dataFolder, IRVAK_TEST_PLUGIN_DIR});
    // The child ends only through _exit, which skips the atexit handlers and stdio flushing
    // inherited from the test process. Code 2 means the load failed or found the wrong count, code
    // 3 means a save failed, and code 4 means the signal could not be sent.
    if (!helper.LoadStore() || helper.GetObjects().size() != kObjectCount) {
        _exit(2);
    }
    for (int i = 0; i < 1000000; ++i) {
        // Cycles through ids 1 to 2000: i = 2000 saves object 1 again.
        CDeviceObject* object = helper.FindObject(1 + i % kObjectCount);
        object->ImportParameters("258=" + std::to_string(i) + "\r\n");
        if (!helper.SaveObject(object)) {
            _exit(3);
        }
        // The byte goes out only once the first save has finished, so the parent knows every later
        // save replaces a complete store.
        if (i == 0) {
            const char byte = 1;
            if (write(ready, &byte, 1) != 1) {
                _exit(4);
            }
        }
    }
    _exit(0);
}

class CrashSafetyTest : public HelperFixture {};

TEST_F(CrashSafetyTest, KilledWhileSavingLeavesALoadableStore) {
    std::string items;
    for (int id = 1; id <= kObjectCount; ++id) {
        items += ListItemText(id, "SPI.TEST.01",
                              {{"Name", "Объект " + std::to_string(id)},
                               {"DeviceID", std::to_string(1000 + id)},
                               {"PID", "-1"},
                               {"257", "3"},
                               {"258", "60"},
                               {"259", "1"}});
    }
    WriteData(CDeviceHelper::kStoreFileName, StoreText(items));

    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            SaveForever(DataFolder(), pipeFds[1]);
        }
        close(pipeFds[1]);
        pollfd ready{pipeFds[0], POLLIN, 0};
        // `saving` is true only when the byte arrived within the wait limit. It is asserted after
        // the kill and waitpid, so the child is reaped even when it never signalled.
        const bool saving = poll(&ready, 1, testsupport::kWaitLimitMs) == 1;
        // Somewhere inside one of the following saves.
        usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeFds[0]);
        ASSERT_TRUE(saving) << "the child never saved; exit status " << status;
        // Only a death by signal proves the kill ended the child while it was saving; an exit code
        // would mean the child stopped on its own.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
        // After every kill the store must still load with all 2000 items.
        ASSERT_EQ(CountListItems(StorePath()), kObjectCount);
    }
    Start();
    EXPECT_EQ(helper_->GetObjects().size(), static_cast<size_t>(kObjectCount));
    // The final start must load all objects without showing any message.
    EXPECT_TRUE(ui_.GetCalls().empty());
}

}  // namespace
