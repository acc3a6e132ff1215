// scripts/run.sh --demo writes a fresh demo folder: while a copy of the program holds that
// folder's store, a second run leaves it as it is, says which process holds it and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "DeviceTestSupport.h"
#include "FolderState.h"

namespace {

using devicetest::ListItemText;
using devicetest::StoreText;

struct ShellResult {
    int status = -1;  // the exit status; -1 when the shell did not end by itself
    std::string output;
};

// Runs a command line of bash in the source folder with the standard error in the output;
// ended after a minute at the latest (the demo's check ends it at once).
ShellResult RunBash(const std::string& dataHome, const std::string& command) {
    const std::string line = "cd '" IRVAK_SOURCE_DIR "' && XDG_DATA_HOME='" + dataHome +
                             "' timeout -k 5 60 bash -c '" + command + "' 2>&1";
    ShellResult result;
    FILE* shell = ::popen(line.c_str(), "r");
    if (shell == nullptr) {
        return result;
    }
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, shell)) > 0;) {
        result.output.append(block, n);
    }
    const int status = ::pclose(shell);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class DemoScriptTest : public ::testing::Test {
protected:
    std::string DemoFolder() const { return temp_.File("IrvakConfigurator/demo"); }
    void SetUp() override {
        ASSERT_TRUE(MakeFolders(DemoFolder()));
        temp_.Write(
            "IrvakConfigurator/demo/devices.xml",
            StoreText(ListItemText(1, "SPI.TEST.01",
                                   {{"Name", "Склад"}, {"DeviceID", "100"}, {"PID", "-1"}})));
        temp_.Write("IrvakConfigurator/demo/IrvakConfigurator.ini",
                    "[Main]\r\nChannel=Channel.NET\r\n\r\n");
    }

    testsupport::TempFolder temp_;
    CHeadlessDeviceUserInterface ui_;
};

TEST_F(DemoScriptTest, ASecondDemoLeavesAnOpenDemoAsItIs) {
    auto holder = std::make_unique<CDeviceHelper>(
        ui_, CDeviceHelper::Folders{DemoFolder(), IRVAK_TEST_PLUGIN_DIR});
    ASSERT_TRUE(holder->LoadStore());
    const testsupport::FolderState open = testsupport::StateOf(DemoFolder());

    const ShellResult second = RunBash(temp_.Path(), "scripts/run.sh --demo");
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output,
              "The demo in " + DemoFolder() + " is open in IrvakConfigurator (process " +
                  std::to_string(::getpid()) + "); close it before starting the demo again\n");
    EXPECT_EQ(testsupport::StateOf(DemoFolder()), open) << "the open demo's folder is untouched";
    EXPECT_TRUE(temp_.Exists("IrvakConfigurator/demo/.devices.xml.lock"));
}

// A lock file that a copy left behind as it was killed holds no lock: the demo is not open.
TEST_F(DemoScriptTest, ALockFileLeftBehindIsNoOpenDemo) {
    const std::string check = "source scripts/demo-setup.sh && demo_check_not_open \"$1\"";
    const struct {
        const char* what;
        bool lockFile;
    } cases[] = {{"no lock file", false}, {"a lock file left behind", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lockFile) {
            temp_.Write("IrvakConfigurator/demo/.devices.xml.lock", "999999\n");
        }
        const ShellResult result = RunBash(temp_.Path(), check + "' _ '" + DemoFolder());
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(result.output, "");
    }
}

}  // namespace
