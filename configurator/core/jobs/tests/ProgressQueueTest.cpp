// A job whose lines come faster than its progress is shown (every type check of many devices
// failing at once): while the progress is shown the job waits for room and no line is lost; when
// nobody reads, when the job is asked to stop or when the reader takes nothing for long, a
// failure that cannot stay is counted, with the line it belongs to, on a row of its own in its
// place.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JobTestSupport.h"
#include "WaitLimit.h"
#include "jobs/JobProgress.h"

namespace {

using namespace std::chrono_literals;

constexpr size_t kBound = CConnector::kMaxQueuedMessages;
const std::string kFailure = "2|-1|Устройство не отвечает";
const std::string kFolded = std::string("0|-1|") + CProgressQueue::kFoldedLine;

std::string CheckLine(int n) {
    return "Проверка типа, устройство: Тестовый ПКП, адрес: " + std::to_string(n);
}

// The lines of failed type checks `first` to `first + count - 1` as the job posts them, each
// line followed by its failure; after each post `posted` is counted up.
std::vector<std::string> PostFailedChecks(CConnector& connector, int first, int count,
                                          std::atomic<size_t>* posted = nullptr) {
    std::vector<std::string> lines;
    for (int n = first; n < first + count; ++n) {
        connector.PostProgress(CheckLine(n), -1);
        connector.PostResult("Устройство не отвечает", -1, true);
        lines.push_back("0|-1|" + CheckLine(n));
        lines.push_back(kFailure);
        if (posted != nullptr) {
            *posted += 2;
        }
    }
    return lines;
}

// The text of the row that stands for `rows` failed checks from `first` to `last`.
std::string FoldedResult(size_t rows, int first, int last) {
    return "2|-1|не показано строк: " + std::to_string(rows) +
           ", из них с ошибкой: " + std::to_string(rows) + " (с «" + CheckLine(first) + "» по «" +
           CheckLine(last) + "»)";
}

class ProgressQueue : public ::testing::Test {
protected:
    testsupport::TempFolder temp_;
    ScopedLogFolder logFolder_{temp_.Path()};
};

// Nobody reads: the queue keeps its bound; the oldest failed checks, each with its line, are
// counted on a pair of rows at the front that names the first and the last of them, and every
// other check stays whole, in order. The pair counts on while its result waits to be taken.
TEST_F(ProgressQueue, WithNobodyReadingTheOldestFailuresAreCountedInTheirPlace) {
    CConnector connector;
    CJobProgress progress(connector);
    constexpr int kChecks = 800;  // 1600 lines: 600 above the bound
    const std::vector<std::string> posted = PostFailedChecks(connector, 0, kChecks);
    const std::vector<std::string> taken = jobtest::FormatLines(progress.TakeMessages(3 * kBound));
    EXPECT_LE(taken.size(), kBound);
    ASSERT_GE(taken.size(), 4u);
    const size_t kept = taken.size() - 2;
    ASSERT_EQ(kept % 2, 0u);
    const int folded = kChecks - static_cast<int>(kept / 2);
    EXPECT_EQ(taken[0], kFolded);
    EXPECT_EQ(taken[1], FoldedResult(folded, 0, folded - 1));
    EXPECT_EQ(std::vector<std::string>(taken.begin() + 2, taken.end()),
              std::vector<std::string>(posted.end() - static_cast<long>(kept), posted.end()));
    EXPECT_TRUE(progress.IsFailureShown());

    // Once the pair's line is taken, its result goes on counting until it is taken too.
    PostFailedChecks(connector, 1000, kChecks);
    ASSERT_EQ(jobtest::FormatLines(progress.TakeMessages(1)), std::vector<std::string>{kFolded});
    PostFailedChecks(connector, 2000, kChecks);
    const std::vector<std::string> rest = jobtest::FormatLines(progress.TakeMessages(3 * kBound));
    ASSERT_GE(rest.size(), 3u);
    const int later = 2 * kChecks - static_cast<int>((rest.size() - 1) / 2);
    ASSERT_GT(later, kChecks);
    EXPECT_EQ(rest[0], FoldedResult(later, 1000, 2000 + later - kChecks - 1));
    EXPECT_EQ(rest[1], "0|-1|" + CheckLine(2000 + later - kChecks));
    EXPECT_EQ(rest.back(), kFailure);
}

// The progress is shown, taking at most 200 lines a poll: the job waits for room whenever the
// queue is full, and every line reaches the reader, in order: each failed check with its line and
// each step that succeeded (every fifth) with its " - OK".
TEST_F(ProgressQueue, AReaderGetsEveryLineWhileTheJobWaitsForRoom) {
    CConnector connector;
    CJobProgress progress(connector);
    CConnector::CReaderScope reader(connector);
    constexpr int kSteps = 5 * static_cast<int>(kBound);
    constexpr size_t kLines = 2 * kSteps;
    constexpr size_t kPerPoll = 200;
    std::atomic<size_t> posted{0};
    std::vector<std::string> sent;
    std::thread job([&] {
        for (int n = 0; n < kSteps; ++n) {
            if (n % 5 != 0) {
                const std::vector<std::string> lines = PostFailedChecks(connector, n, 1, &posted);
                sent.insert(sent.end(), lines.begin(), lines.end());
                continue;
            }
            const std::string line = "Устройство: Тестовый ПКП, адрес: " + std::to_string(n) +
                                     ". Команда: Запись конфигурации";
            connector.PostProgress(line, 27);
            connector.PostResult(" - OK", 27, false);
            sent.insert(sent.end(), {"0|27|" + line, "1|27| - OK"});
            posted += 2;
        }
    });

    std::vector<std::string> taken;
    size_t seen = 0;
    // Each poll comes once the job has posted as many lines as a poll takes, far more slowly than
    // the job could post.
    for (size_t poll = 0; poll <= kLines; ++poll) {
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return posted >= seen + kPerPoll || posted == kLines;
        })) << "the job stopped at "
            << posted << " lines, " << taken.size() << " taken";
        seen = posted;
        const std::vector<std::string> lines =
            jobtest::FormatLines(progress.TakeMessages(kPerPoll));
        taken.insert(taken.end(), lines.begin(), lines.end());
        if (lines.empty() && seen == kLines) {
            break;
        }
    }
    job.join();
    EXPECT_EQ(taken.size(), kLines);
    EXPECT_TRUE(taken == sent) << "the lines taken part from the lines posted";
}

// While the job waits for room with its next failed check, the wait ends at once when the job is
// asked to stop or the progress is no longer shown, and after the stall limit when the reader
// takes nothing: the oldest checks are counted in their place and every later one stays.
TEST_F(ProgressQueue, AWaitForRoomEnds) {
    struct Case {
        const char* when;
        std::chrono::milliseconds stallLimit;
        void (*end)(CConnector& connector, std::unique_ptr<CConnector::CReaderScope>& reader);
    };
    const Case cases[] = {
        {"when the job is asked to stop", 1h,
         [](CConnector& connector, std::unique_ptr<CConnector::CReaderScope>&) {
             connector.SetStop(true);
         }},
        {"when the progress is no longer shown", 1h,
         [](CConnector&, std::unique_ptr<CConnector::CReaderScope>& reader) { reader.reset(); }},
        {"after the stall limit of a reader that takes nothing", 1ms,
         [](CConnector&, std::unique_ptr<CConnector::CReaderScope>&) {}},
    };
    constexpr int kChecks = static_cast<int>(kBound) / 2 + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        CConnector connector;
        CJobProgress progress(connector);
        connector.SetReaderStallLimit(c.stallLimit);
        auto reader = std::make_unique<CConnector::CReaderScope>(connector);
        std::atomic<size_t> posted{0};
        std::atomic<bool> done{false};
        std::thread job([&] {
            PostFailedChecks(connector, 0, kChecks, &posted);
            done = true;
        });
        // The queue is full; the job waits to post its last check.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return posted >= kBound; }));
        c.end(connector, reader);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
        // Whatever happened, the job is let go before it is waited for.
        reader.reset();
        connector.SetStop(true);
        job.join();

        const std::vector<std::string> taken =
            jobtest::FormatLines(progress.TakeMessages(3 * kBound));
        std::vector<std::string> expected = {kFolded, FoldedResult(2, 0, 1)};
        for (int n = 2; n < kChecks; ++n) {
            expected.push_back("0|-1|" + CheckLine(n));
            expected.push_back(kFailure);
        }
        EXPECT_TRUE(taken == expected) << testing::PrintToString(std::vector<std::string>(
            taken.begin(), taken.begin() + std::min<long>(4, taken.size())));
    }
}

}  // namespace
