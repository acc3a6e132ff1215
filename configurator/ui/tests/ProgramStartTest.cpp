// The program as it starts (program_start): a copy started on a data folder whose store another
// copy holds says so, naming that copy's process, and ends without writing anything there; once
// the holder is killed, the next copy runs on the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FolderState.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "devices/DeviceHelper.h"

namespace {

using namespace std::chrono_literals;

// How long a copy may take to start its window or to end.
constexpr auto kStartLimit = 60s;
constexpr int kEndLimitMs = 60000;

// A copy of the program in a process of its own, killed (SIGKILL) at the latest when this goes.
class ProgramCopy {
public:
    ProgramCopy(const std::string& data, std::string output) : output_(std::move(output)) {
        pid_ = testsupport::StartChild({IRVAK_PROGRAM_START, data, output_});
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    ~ProgramCopy() { Kill(); }

    int Pid() const { return pid_; }
    // The lines of its report once it has written one; none when it never did.
    std::vector<std::string> WaitForReport() const {
        std::string text;
        for (auto waited = 0ms; waited < kStartLimit && !ReadWholeFile(output_, text);
             waited += 20ms) {
            std::this_thread::sleep_for(20ms);
        }
        return SplitText(text, "\n");
    }
    // Kills it; true when it was running until then.
    bool Kill() {
        if (pid_ <= 0) {
            return false;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool killed = ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) &&
                            WTERMSIG(status) == SIGKILL;
        pid_ = 0;
        return killed;
    }

private:
    const std::string output_;
    int pid_ = 0;
};

TEST(ProgramStartTest, ACopyOnAHeldStoreSaysWhoHoldsItAndEndsWritingNothing) {
    testsupport::TempFolder folder;
    const std::string data = folder.File("data");
    ASSERT_TRUE(MakeFolders(data));
    folder.Write("data/devices.xml",
                 "<list name=\"Devices\">\n    <listitem ID=\"1\" Type=\"SPI.TEST.01\">\n"
                 "        <var name=\"Name\">Склад</var>\n    </listitem>\n</list>\n");

    ProgramCopy first(data, folder.File("first.txt"));
    ASSERT_GT(first.Pid(), 0);
    ASSERT_EQ(first.WaitForReport(), std::vector<std::string>{"running"});
    const testsupport::FolderState held = testsupport::StateOf(data);

    ASSERT_TRUE(
        testsupport::RunChild({IRVAK_PROGRAM_START, data, folder.File("second.txt")}, kEndLimitMs));
    const std::string storePath = JoinPath(data, CDeviceHelper::kStoreFileName);
    EXPECT_EQ(SplitText(folder.Read("second.txt"), "\n"),
              (std::vector<std::string>{
                  "ended 1",
                  "box Список устройств \"" + storePath +
                      "\" уже открыт в другой копии программы (номер процесса " +
                      std::to_string(first.Pid()) +
                      ").\\nРаботайте в той копии или закройте её и запустите программу снова. "
                      "Эта копия будет закрыта, ничего не изменив в папке."}));
    EXPECT_EQ(testsupport::StateOf(data), held) << "the second copy wrote nothing";

    ASSERT_TRUE(first.Kill());
    ProgramCopy third(data, folder.File("third.txt"));
    EXPECT_EQ(third.WaitForReport(), std::vector<std::string>{"running"});
}

}  // namespace
