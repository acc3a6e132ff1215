#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <thread>
#include <vector>

#include "FileConditions.h"
#include "TempFolder.h"
#include "base/LogFile.h"
#include "base/TextHelpers.h"

namespace {

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { CLogFile::SetFolderOverride(dir_.Path()); }
    void TearDown() override { CLogFile::SetFolderOverride({}); }
    testsupport::TempFolder dir_;
};

TEST_F(LogFileTest, LineHasTimeStampTextAndCrLf) {
    {
        CLogFile log("test.log");
        EXPECT_TRUE(log.Printf("Data SEND:\r\n%s", "41 42"));
        EXPECT_TRUE(log.HexDump("Packet:", "\x01\xAB", 2, " "));
    }
    std::string text = dir_.Read("test.log");
    std::regex expected(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - Data SEND:\r\n41 42\r\n)"
                        R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - Packet:01 AB \r\n)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;

    struct stat st {};
    ASSERT_EQ(::stat(dir_.File("test.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, SeveralLinesGoInOneWriteEachWithItsStamp) {
    {
        CLogFile log("test.log");
        EXPECT_TRUE(log.WriteLines({"one", "two", std::string(CLogFile::kMaxLineText + 5, 'x')}));
        EXPECT_TRUE(CLogFile().WriteLines({"not open, not active"}));
    }
    std::string text = dir_.Read("test.log");
    std::regex firstTwo(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - one\r\n)"
                        R"(\[[^\]]+\] - two\r\n\[[^\]]+\] - )");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, firstTwo)) << text.substr(0, 100);
    EXPECT_EQ(match.position(0), 0);
    EXPECT_EQ(text.substr(static_cast<size_t>(match.length(0))),
              std::string(CLogFile::kMaxLineText, 'x') + "\r\n")
        << "the long line is cut at the limit";
}

TEST_F(LogFileTest, AppendsToEarlierRuns) {
    { CLogFile("test.log").Printf("one"); }
    { CLogFile("test.log").Printf("two"); }
    std::string text = dir_.Read("test.log");
    EXPECT_NE(text.find("one\r\n"), std::string::npos);
    EXPECT_NE(text.find("two\r\n"), std::string::npos);
}

// A log behind a link goes on in the file that the link names; a device is never opened.
TEST_F(LogFileTest, ALinkIsFollowedAndADeviceIsNeverOpened) {
    ASSERT_TRUE(testsupport::MakeLink("kept.log", dir_.File("linked.log")));
    { CLogFile("linked.log").Printf("through the link"); }
    EXPECT_NE(dir_.Read("kept.log").find("through the link\r\n"), std::string::npos);
    EXPECT_TRUE(testsupport::IsLink(dir_.File("linked.log")));

    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), dir_.File("device.log")));
    CLogFile log;
    EXPECT_FALSE(log.Open("device.log"));
    EXPECT_FALSE(device.WasOpened());
}

TEST_F(LogFileTest, UnopenedAndDisabledLogsWriteNothing) {
    CLogFile unnamed;
    EXPECT_TRUE(unnamed.Printf("dropped"));
    unnamed.SetActive(true);
    EXPECT_FALSE(unnamed.Printf("active without a file"));

    CLogFile disabled;
    disabled.SetEnabled(false);
    EXPECT_TRUE(disabled.Open("disabled.log"));
    EXPECT_FALSE(dir_.Exists("disabled.log"));
}

TEST_F(LogFileTest, LongTextIsCutAtTheLineLimit) {
    {
        CLogFile log("long.log");
        log.Printf("%s", std::string(70000, 'x').c_str());
    }
    std::string text = dir_.Read("long.log");
    EXPECT_EQ(text.size(), CLogFile::TimeStampPrefix().size() + CLogFile::kMaxLineText + 2);
}

TEST_F(LogFileTest, ConcurrentWritersGiveWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    {
        CLogFile log("threads.log");
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    log.Printf("thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
                }
            });
        }
        for (auto& w : writers) {
            w.join();
        }
    }
    std::string text = dir_.Read("threads.log");
    std::vector<std::string> lines;
    SplitLines(text.c_str(), lines);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::regex whole(R"(\[[^\]]+\] - thread (\d) line \d+ ([a-h])\2{99})");
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1].str()));
    }
}

}  // namespace
