/*
 * Tests CDeferredLog, which queues log records and writes them to a CLogFile only when flushed.
 * Each test logs into a fresh temporary folder through the folder override, and Lines reads the
 * file back without time stamps. A record added as pending holds back every later record until
 * Settle writes or drops it. CDeferredLogScope registers a log so that FlushDeferredLogs flushes
 * it, and a batching scope writes only whole batches of kBatchLines.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "base/DeferredLog.h"
#include "base/LogFile.h"

namespace {

// Formats a record as its title and each kept byte in decimal. When fewer bytes are kept than the
// record's length, it adds how many were left out: Add("two", kBytes, 3, 1) gives "two: 1 (2
// more)".
std::string FormatLine(const CDeferredLog::Record& record) {
    std::string text = record.title + ":";
    for (uint8_t b : record.bytes) {
        text += " " + std::to_string(b);
    }
    if (record.bytes.size() < record.length) {
        text += " (" + std::to_string(record.length - record.bytes.size()) + " more)";
    }
    return text;
}

class DeferredLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The override is set before Open, so the log file is created in the temporary folder.
        CLogFile::SetFolderOverride(dir_.Path());
        file_.Open("deferred.log");
    }
    // Clearing the override keeps later tests from writing into a folder that is already gone.
    void TearDown() override { CLogFile::SetFolderOverride({}); }

    // The texts of the lines written so far, without their time stamps.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string text = dir_.Read("deferred.log");
        // A written line is "[stamp] - text" ended by CR LF; the group captures the text up to the
        // CR.
        static const std::regex line(R"(\[[^\]]*\] - ([^\r]*)\r\n)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
             it != std::sregex_iterator(); ++it) {
            lines.push_back((*it)[1]);
        }
        return lines;
    }

    testsupport::TempFolder dir_;
    CLogFile file_;
    // Declared after file_, so file_ is already built when the log that writes to it is
    // constructed.
    CDeferredLog log_{file_, &FormatLine};
};

const uint8_t kBytes[] = {1, 2, 3};

TEST_F(DeferredLogTest, LinesAreWrittenInOrderOnlyWhenFlushed) {
    log_.Add("one", kBytes, 3, 3);
    log_.Add("two", kBytes, 3, 1);
    EXPECT_TRUE(Lines().empty()) << "nothing is formatted or written before the flush";
    log_.Flush();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"one: 1 2 3", "two: 1 (2 more)"}));
}

TEST_F(DeferredLogTest, APendingLineHoldsBackLaterLinesUntilSettled) {
    const CDeferredLog::Ticket write = log_.Add("write", kBytes, 1, 1, true);
    log_.Add("read", kBytes, 2, 2);
    log_.Flush();
    // The flush writes nothing: "read" waits behind the still pending "write".
    EXPECT_TRUE(Lines().empty());
    log_.Settle(write, true);
    log_.Flush();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"write: 1", "read: 1 2"}));

    const CDeferredLog::Ticket failed = log_.Add("failed", kBytes, 1, 1, true);
    log_.Add("after", kBytes, 1, 1);
    // Settling with false drops "failed" and releases "after" behind it.
    log_.Settle(failed, false);
    log_.Flush();
    EXPECT_EQ(Lines().back(), "after: 1") << "a dropped line is not written";
    // Three lines: write, read and after.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(DeferredLogTest, AnotherThreadsLineWaitsForThePendingOneBeforeIt) {
    // The worker's line about a write takes its place first; the reader's line about the answer
    // comes while the write's outcome is still open and must not overtake it.
    const CDeferredLog::Ticket write = log_.Add("write", kBytes, 1, 1, true);
    std::thread reader([this] {
        // The reader's flush on another thread also stops at the pending record.
        log_.Add("read", kBytes, 1, 1);
        log_.Flush();
    });
    reader.join();
    EXPECT_TRUE(Lines().empty());
    log_.Settle(write, true);
    log_.Flush();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"write: 1", "read: 1"}));
}

TEST_F(DeferredLogTest, ManyThreadsKeepTheOrderOfTheirAdds) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                // Numbers wrap at 250, and the check at the end wraps the same way.
                const uint8_t number = static_cast<uint8_t>(i % 250);
                log_.Add("t" + std::to_string(t), &number, 1, 1);
                if (i % 7 == 0) {
                    log_.Flush();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    log_.Flush();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        const int t = line[1] - '0';
        // next[t] counts each thread's lines, so any reordering within one thread fails here.
        EXPECT_EQ(line, "t" + std::to_string(t) + ": " + std::to_string(next[t]++ % 250));
    }
}

TEST_F(DeferredLogTest, ScopesLetACalleeWriteTheLinesOfItsCallers) {
    CLogFile innerFile("inner.log");
    CDeferredLog inner(innerFile, &FormatLine);
    {
        CDeferredLogScope outerScope(log_);
        log_.Add("outer", kBytes, 1, 1);
        {
            CDeferredLogScope innerScope(inner);
            inner.Add("inner", kBytes, 1, 1);
            // With both scopes open on this thread, this flushes both logs.
            FlushDeferredLogs();  // as a channel does once its request is sent
            EXPECT_EQ(Lines(), (std::vector<std::string>{"outer: 1"}));
            EXPECT_NE(dir_.Read("inner.log").find("inner: 1"), std::string::npos);
            log_.Add("later", kBytes, 1, 1);
        }
        // "later" is still queued in the outer log, because leaving the inner scope flushed only
        // the inner log.
        EXPECT_EQ(Lines().size(), 1u) << "the inner scope's end flushes only its own log";
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"outer: 1", "later: 1"}));
    std::thread other([] { FlushDeferredLogs(); });  // no scope there: nothing to do
    other.join();
}

TEST_F(DeferredLogTest, ABatchingScopeWritesWholeBatchesOnly) {
    // A new scope for each of kBatchLines - 1 lines. Neither the scope's end nor FlushDeferredLogs
    // writes a batch that is short.
    for (size_t i = 0; i + 1 < CDeferredLog::kBatchLines; ++i) {
        CDeferredLogScope block(log_, true);
        const uint8_t number = static_cast<uint8_t>(i);
        log_.Add("block", &number, 1, 1);
        FlushDeferredLogs();
    }
    EXPECT_TRUE(Lines().empty()) << "one line short of a batch";
    {
        CDeferredLogScope block(log_, true);
        // This line completes the batch, so the scope's end writes all kBatchLines lines.
        log_.Add("last", kBytes, 1, 1);
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), CDeferredLog::kBatchLines);
    EXPECT_EQ(lines.front(), "block: 0");
    EXPECT_EQ(lines.back(), "last: 1");
    {
        CDeferredLogScope block(log_, true);
        log_.Add("rest", kBytes, 1, 1);
    }
    EXPECT_EQ(Lines().size(), CDeferredLog::kBatchLines);
    log_.Flush();  // as the connector does when the connection closes
    EXPECT_EQ(Lines().back(), "rest: 1");
}

// A pending line holds the lines behind it; a flood of them stops at the queue's bound, and the
// number dropped takes their place.
TEST_F(DeferredLogTest, LinesBeyondTheQueueBoundAreDroppedAndCounted) {
    const std::vector<uint8_t> bytes(100, 7);
    // Room for the pending line and nine of the others.
    constexpr size_t kOverhead = CDeferredLog::kLineOverhead;
    // The bound holds the pending one-byte line with its one-letter title and nine 100-byte lines,
    // plus 50 bytes that are less than a tenth line. Of the 50 lines added, 41 are dropped.
    CDeferredLog bounded(file_, &FormatLine, (2 + kOverhead) + 9 * (101 + kOverhead) + 50);
    const CDeferredLog::Ticket write = bounded.Add("w", kBytes, 1, 1, true);
    for (int i = 0; i < 50; ++i) {
        bounded.Add("r", bytes.data(), bytes.size(), bytes.size());
    }
    bounded.Settle(write, true);
    bounded.Flush();
    std::vector<std::string> lines = Lines();
    // Eleven lines: w, nine r lines and the notice of how many were dropped.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), "w: 1");
    EXPECT_EQ(lines.back(), "41 log lines dropped: more came than the log could keep up with");

    // Once the notice is written, new lines are queued again.
    bounded.Add("after", kBytes, 1, 1);
    bounded.Flush();
    EXPECT_EQ(Lines().back(), "after: 1");
    EXPECT_EQ(Lines().size(), 12u);
}

TEST_F(DeferredLogTest, ANoteTakesItsPlaceInOrder) {
    log_.Add("one", kBytes, 1, 1);
    log_.AddNote("a plain note");
    log_.Add("two", kBytes, 1, 1);
    log_.Flush();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"one: 1", "a plain note", "two: 1"}));
}

TEST_F(DeferredLogTest, AnInactiveLogQueuesNothingAndTheDestructorFlushes) {
    CLogFile closed;
    CDeferredLog quiet(closed, &FormatLine);
    // A log whose file is not open queues nothing and returns ticket 0.
    EXPECT_EQ(quiet.Add("x", kBytes, 1, 1), 0u);
    {
        CDeferredLog scoped(file_, &FormatLine);
        scoped.Add("kept", kBytes, 1, 1);
        scoped.Add("open", kBytes, 1, 1, true);
    }
    // The destructor writes "kept" and drops "open", which was never settled.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"kept: 1"})) << "an unsettled line is dropped";
}

}  // namespace
