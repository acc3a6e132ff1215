/*
 * Checks CLogFile end to end in a temporary folder that the fixture makes the log folder for each
 * test. It covers the stamped CR LF line format, the 0600 file mode, appending across runs,
 * following links while refusing devices, silence when no file is open or the log is disabled, the
 * cut at kMaxLineText, and whole lines from concurrent writers. The last group sets a size bound
 * with ScopedLogSizeLimit and checks that a full file is moved to a ".1" copy, replacing any
 * earlier copy, and a new file begun. WriteNumberedLines writes numbered 100-byte lines, and
 * LineNumbers and Range turn files and expectations into number lists that compare exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <thread>
#include <vector>

#include "FileConditions.h"
#include "LogFiles.h"
#include "TempFolder.h"
#include "base/LogFile.h"
#include "base/TextHelpers.h"

namespace {

// SetUp points every relative log name at this test's own folder; TearDown passes an empty path so
// the override does not outlast the test.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override { CLogFile::SetFolderOverride(dir_.Path()); }
    void TearDown() override { CLogFile::SetFolderOverride({}); }
    testsupport::TempFolder dir_;
};

TEST_F(LogFileTest, LineHasTimeStampTextAndCrLf) {
    {
        // The inner scope destroys the log before the file is read back below.
        CLogFile log("test.log");
        // The CR LF inside the text stays within one record: the regex expects a single stamp
        // before "Data SEND:" and none before "41 42".
        EXPECT_TRUE(log.Printf("Data SEND:\r\n%s", "41 42"));
        // Each byte is followed by the separator, so two bytes give "01 AB " after the label.
        EXPECT_TRUE(log.HexDump("Packet:", "\x01\xAB", 2, " "));
    }
    std::string text = dir_.Read("test.log");
    std::regex expected(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - Data SEND:\r\n41 42\r\n)"
                        R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - Packet:01 AB \r\n)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;

    struct stat st {};
    ASSERT_EQ(::stat(dir_.File("test.log").c_str(), &st), 0);
    // Only the owner may read and write the log.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, SeveralLinesGoInOneWriteEachWithItsStamp) {
    {
        CLogFile log("test.log");
        // The third line is five characters over kMaxLineText and must come out cut to exactly the
        // limit.
        EXPECT_TRUE(log.WriteLines({"one", "two", std::string(CLogFile::kMaxLineText + 5, 'x')}));
        // A default-constructed log that is neither open nor active returns true and writes
        // nothing.
        EXPECT_TRUE(CLogFile().WriteLines({"not open, not active"}));
    }
    std::string text = dir_.Read("test.log");
    // Only the first stamp is checked in full; the next two are matched loosely, and the pattern
    // ends where the long line's text starts.
    std::regex firstTwo(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] - one\r\n)"
                        R"(\[[^\]]+\] - two\r\n\[[^\]]+\] - )");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, firstTwo)) << text.substr(0, 100);
    // Position 0 proves nothing comes before the first line; the rest of the file must then be
    // exactly the cut line and its CR LF.
    EXPECT_EQ(match.position(0), 0);
    EXPECT_EQ(text.substr(static_cast<size_t>(match.length(0))),
              std::string(CLogFile::kMaxLineText, 'x') + "\r\n")
        << "the long line is cut at the limit";
}

// Each log is destroyed at the end of its statement, so the second run opens a file that already
// holds "one" and must keep it.
TEST_F(LogFileTest, AppendsToEarlierRuns) {
    { CLogFile("test.log").Printf("one"); }
    { CLogFile("test.log").Printf("two"); }
    std::string text = dir_.Read("test.log");
    EXPECT_NE(text.find("one\r\n"), std::string::npos);
    EXPECT_NE(text.find("two\r\n"), std::string::npos);
}

// A log behind a link goes on in the file that the link names; a device is never opened.
TEST_F(LogFileTest, ALinkIsFollowedAndADeviceIsNeverOpened) {
    // linked.log points at the relative name "kept.log", which resolves beside the link in the
    // temporary folder.
    ASSERT_TRUE(testsupport::MakeLink("kept.log", dir_.File("linked.log")));
    { CLogFile("linked.log").Printf("through the link"); }
    EXPECT_NE(dir_.Read("kept.log").find("through the link\r\n"), std::string::npos);
    // Writing must not replace the link with a regular file.
    EXPECT_TRUE(testsupport::IsLink(dir_.File("linked.log")));

    // The device is reached only through a link named like a log; Open must fail and the device
    // must see no open at all.
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), dir_.File("device.log")));
    CLogFile log;
    EXPECT_FALSE(log.Open("device.log"));
    EXPECT_FALSE(device.WasOpened());
}

// A log without a file drops text and returns true while inactive, but fails once made active; a
// disabled log accepts Open without creating its file.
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
        // The 70000 characters come out as one line: the stamp prefix, kMaxLineText characters and
        // CR LF.
        log.Printf("%s", std::string(70000, 'x').c_str());
    }
    std::string text = dir_.Read("long.log");
    EXPECT_EQ(text.size(), CLogFile::TimeStampPrefix().size() + CLogFile::kMaxLineText + 2);
}

// Eight threads write 200 lines each through one log; the line count shows that no line was lost
// or merged, and the pattern shows that none was torn.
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
    // SplitLines breaks only at CR LF, so a line missing its CR LF would join the next one and
    // fail the count.
    SplitLines(text.c_str(), lines);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // A line is whole when its 100 letters are all the one letter ('a' + thread) that its thread
    // number names, which the check below ties together.
    std::regex whole(R"(\[[^\]]+\] - thread (\d) line \d+ ([a-h])\2{99})");
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1].str()));
    }
}

// The numbers of the lines "line <n> ..." that a log file holds, in order.
std::vector<int> LineNumbers(const std::string& text) {
    std::vector<int> numbers;
    // The regex is compiled once for all calls; each match is one stamped line, so the result also
    // shows whether lines are missing or out of order.
    static const std::regex line(R"(\[[^\]]+\] - line (\d+) x+\r\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        numbers.push_back(std::stoi((*it)[1]));
    }
    return numbers;
}

// Writes lines of exactly 100 bytes with their time stamp and CR LF, numbered from `first`.
void WriteNumberedLines(CLogFile& log, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        std::string text = "line " + std::to_string(i) + " ";
        text.append(100 - CLogFile::TimeStampPrefix().size() - 2 - text.size(), 'x');
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(log.Write(text));
    }
}

// Builds the expected numbers first, first + 1, and so on for count values, in the form
// LineNumbers returns.
std::vector<int> Range(int first, int count) {
    std::vector<int> numbers;
    for (int i = first; i < first + count; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

TEST_F(LogFileTest, AtItsBoundTheFileIsSetAsideAndANewOneBegun) {
    ScopedLogSizeLimit limit(1000);
    CLogFile log("bounded.log");
    WriteNumberedLines(log, 0, 10);
    EXPECT_EQ(LineNumbers(dir_.Read("bounded.log")), Range(0, 10)) << "ten lines fill the bound";
    EXPECT_FALSE(dir_.Exists("bounded.log.1"));

    WriteNumberedLines(log, 10, 15);
    EXPECT_EQ(LineNumbers(dir_.Read("bounded.log.1")), Range(10, 10))
        << "the second copy set aside replaces the first";
    EXPECT_EQ(LineNumbers(dir_.Read("bounded.log")), Range(20, 5));
    // An empty answer means the checker found nothing wrong with the file and its copy against the
    // bound.
    EXPECT_EQ(testsupport::SetAsideLogProblem(dir_.File("bounded.log"), 1000), "");
}

// The 3000-byte file is written before any bound is set; the first line written under the bound
// moves it whole to old.log.1.
TEST_F(LogFileTest, AFileLeftOverTheBoundIsSetAsideAtTheFirstLine) {
    { CLogFile("old.log").Write(std::string(3000, 'o')); }
    ScopedLogSizeLimit limit(1000);
    CLogFile log("old.log");
    WriteNumberedLines(log, 0, 1);
    EXPECT_EQ(LineNumbers(dir_.Read("old.log")), Range(0, 1));
    EXPECT_NE(dir_.Read("old.log.1").find(std::string(3000, 'o')), std::string::npos);
}

TEST_F(LogFileTest, ALinkedLogIsSetAsideWhereItLies) {
    ASSERT_TRUE(testsupport::MakeLink("kept.log", dir_.File("linked.log")));
    ScopedLogSizeLimit limit(1000);
    CLogFile log("linked.log");
    WriteNumberedLines(log, 0, 15);
    EXPECT_TRUE(testsupport::IsLink(dir_.File("linked.log")));
    EXPECT_EQ(LineNumbers(dir_.Read("kept.log.1")), Range(0, 10));
    EXPECT_EQ(LineNumbers(dir_.Read("kept.log")), Range(10, 5));
}

// Logs of one path in several threads (the library's sessions, a channel's reader and its
// worker) agree on the bound: neither file passes it and no line is cut or lost between them.
TEST_F(LogFileTest, WritersOfOnePathShareItsBound) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    constexpr size_t kBound = 8192;
    ScopedLogSizeLimit limit(kBound);
    {
        CLogFile first("shared.log");
        CLogFile second("shared.log");
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            // Even threads write through first and odd ones through second, so two objects write
            // to the same file.
            writers.emplace_back([log = t % 2 == 0 ? &first : &second, t] {
                for (int i = 0; i < kLines; ++i) {
                    // %03d keeps every line the same length, which the byte count in the comment
                    // below relies on.
                    log->Printf("thread %d line %03d %s", t, i, std::string(100, 'a' + t).c_str());
                }
            });
        }
        for (auto& w : writers) {
            w.join();
        }
    }
    EXPECT_EQ(testsupport::SetAsideLogProblem(dir_.File("shared.log"), kBound), "");
    // Lines of 144 bytes: 56 fill a file, so the two files hold the last lines written.
    const std::string text = dir_.Read("shared.log.1") + dir_.Read("shared.log");
    std::vector<std::string> lines;
    SplitLines(text.c_str(), lines);
    // The copy holds a full file of 56 lines and the current file at least one more, so there are
    // at least 57 lines.
    EXPECT_GE(lines.size(), 57u);
    std::regex whole(R"(\[[^\]]+\] - thread (\d) line \d{3} ([a-h])\2{99})");
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1].str()));
    }
}

}  // namespace
