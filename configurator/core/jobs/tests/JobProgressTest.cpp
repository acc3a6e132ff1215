// The progress of a job as the thread that started it sees it: the connector's lines, the end of
// the job, "Отмена"; and that the job never holds that thread up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JobTestSupport.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/NetConnectorDevice.h"
#include "jobs/JobProgress.h"
#include "link/Protocol.h"

namespace {

using devsim::SimAnswer;
using devsim::SimRequest;
using jobtest::JobFixture;

// The connectors' logs go to a temporary folder.
class JobProgress : public ::testing::Test {
protected:
    testsupport::TempFolder temp_;
    ScopedLogFolder logFolder_{temp_.Path()};
};

TEST_F(JobProgress, TakesTheLinesAndNotesAFailure) {
    CConnector connector;
    connector.SetDeviceId(jobtest::kDeviceId);
    CJobProgress progress(connector);
    connector.PostProgress("Шаг", 16);
    connector.PostResult(" - OK", 16, false);
    EXPECT_EQ(jobtest::FormatLines(progress.TakeMessages()),
              (std::vector<std::string>{"0|16|Шаг", "1|16| - OK"}));
    EXPECT_FALSE(progress.IsFailureShown());
    EXPECT_FALSE(progress.HasJobEnded());

    connector.PostResult("Нет ответа на запрос", 16, true);
    connector.SetDeviceId(-1);
    const std::vector<ConnectorMessage> messages = progress.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(CJobProgress::GetShownText(messages[0]), " - ОШИБКА: Нет ответа на запрос");
    EXPECT_TRUE(progress.IsFailureShown());
    EXPECT_TRUE(progress.HasJobEnded());
    EXPECT_TRUE(progress.TakeMessages().empty());
}

// A device far faster than the dialog: the queue keeps its bound; the oldest steps that
// succeeded give way, each with its result, while every failure, the line it belongs to and the
// job's last lines stay, in order.
TEST_F(JobProgress, TheQueueIsBoundedAndKeepsEveryFailure) {
    CConnector connector;
    CJobProgress progress(connector);
    constexpr size_t kBound = CConnector::kMaxQueuedMessages;
    std::vector<std::string> posted;
    std::vector<std::string> failures;  // each after the line it belongs to
    auto post = [&](int kind, const std::string& text) {
        if (kind == ConnectorMessage::kProgress) {
            connector.PostProgress(text, 64);
        } else {
            connector.PostResult(text, 64, kind == ConnectorMessage::kFailure);
        }
        posted.push_back(std::to_string(kind) + "|64|" + text);
    };
    for (int page = 0; page < 10 * static_cast<int>(kBound); ++page) {
        const std::string line = "Команда: " + std::to_string(page);
        post(ConnectorMessage::kProgress, line);
        if (page % 997 == 5) {
            post(ConnectorMessage::kFailure, "Ошибка " + std::to_string(page));
            failures.push_back("0|64|" + line);
            failures.push_back(posted.back());
        } else if (page % 3 != 0) {  // every third line is a step without a result
            post(ConnectorMessage::kSuccess, " - OK");
        }
    }
    post(ConnectorMessage::kProgress, "Загрузка журнала событий закончена");
    post(ConnectorMessage::kProgress, "Закрытие соединения ...");
    post(ConnectorMessage::kSuccess, " - OK");

    const std::vector<std::string> taken = jobtest::FormatLines(progress.TakeMessages(10 * kBound));
    EXPECT_LE(taken.size(), kBound);
    EXPECT_GE(taken.size(), kBound - 2);
    EXPECT_TRUE(progress.IsFailureShown());
    // What stays is what was posted, in order.
    auto next = posted.begin();
    for (const std::string& line : taken) {
        next = std::find(next, posted.end(), line);
        ASSERT_NE(next, posted.end()) << line;
        // A result stays on the row of its own line.
        if (!line.starts_with("0|") && next != posted.begin()) {
            const auto at = static_cast<size_t>(&line - taken.data());
            ASSERT_GT(at, 0u) << line;
            EXPECT_EQ(taken[at - 1], *(next - 1)) << line;
        }
        ++next;
    }
    std::vector<std::string> failuresTaken;
    for (size_t n = 0; n < taken.size(); ++n) {
        if (taken[n].starts_with("2|")) {
            ASSERT_GT(n, 0u);
            failuresTaken.push_back(taken[n - 1]);
            failuresTaken.push_back(taken[n]);
        }
    }
    EXPECT_EQ(failuresTaken, failures);
    EXPECT_EQ(std::vector<std::string>(taken.end() - 3, taken.end()),
              std::vector<std::string>(posted.end() - 3, posted.end()));
    // Taking a few at a time leaves the rest queued.
    connector.PostProgress("a", -1);
    connector.PostResult(" - OK", -1, false);
    connector.PostProgress("b", -1);
    EXPECT_EQ(jobtest::FormatLines(progress.TakeMessages(2)),
              (std::vector<std::string>{"0|-1|a", "1|-1| - OK"}));
    EXPECT_EQ(jobtest::FormatLines(progress.TakeMessages(2)), (std::vector<std::string>{"0|-1|b"}));
}

TEST_F(JobProgress, StopSetsTheFlagAndWakesTheAnswerWait) {
    CConnector connector;
    CJobProgress withoutChannel(connector);
    withoutChannel.RequestStop();
    EXPECT_TRUE(connector.IsStopped());

    CConfig config;
    CNetConnectorDevice channel(&config, "Channel.NET");
    channel.AttachProtocol(connector.CreateStreamProtocol());
    connector.SetChannel(&channel);
    connector.SetStop(false);
    std::shared_ptr<CProtocol> protocol = channel.GetProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_FALSE(protocol->Wait(0));
    CJobProgress progress(connector);
    progress.RequestStop();
    EXPECT_TRUE(connector.IsStopped());
    EXPECT_TRUE(protocol->Wait(0));
}

TEST_F(JobProgress, HeadlessPrintsTheLinesAsTheDialogShowsThemUntilTheJobEnds) {
    CHeadlessUserInterface ui;
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    ui.SetOutput(output);
    CConnector connector;
    connector.SetDeviceId(jobtest::kDeviceId);
    std::thread job([&connector, &ui] {
        connector.PostProgress("Открытие соединения", -1);
        // The job goes on once the waiting thread has polled its progress twice.
        EXPECT_TRUE(testsupport::WaitUntil([&ui] { return ui.GetProgressPolls() >= 2; }));
        connector.PostResult(" - OK", -1, false);
        connector.PostProgress("Команда", 2);
        connector.PostResult("Нет ответа на запрос", 2, true);
        connector.SetDeviceId(-1);
    });
    CJobProgress progress(connector);
    ui.RunJobProgress(progress, {});
    job.join();
    EXPECT_TRUE(progress.IsFailureShown());
    EXPECT_EQ(jobtest::FormatLines(ui.GetJobMessages()),
              (std::vector<std::string>{"0|-1|Открытие соединения", "1|-1| - OK", "0|2|Команда",
                                        "2|2|Нет ответа на запрос"}));
    EXPECT_GE(ui.GetProgressPolls(), 2);
    std::rewind(output);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, output);
    std::fclose(output);
    EXPECT_EQ(std::string(text, length),
              "Открытие соединения\n\t - OK\nКоманда\n\t - ОШИБКА: Нет ответа на запрос\n");
}

class JobThreadTest : public JobFixture {};

// While the device takes its time with a command, the thread that started the job keeps
// polling the progress; the device answers only once it has seen that.
TEST_F(JobThreadTest, TheJobNeverBlocksTheThreadThatStartedIt) {
    StartOverNet();
    CDeviceObject* transmitter = AddTransmitter();
    auto pollsSeen = std::make_shared<std::atomic<int>>(0);
    Engine().SetCommandHandler(16, [this, pollsSeen](const SimRequest&) {
        const int first = ui_.GetProgressPolls();
        testsupport::WaitUntil([&] { return ui_.GetProgressPolls() >= first + 3; });
        *pollsSeen = ui_.GetProgressPolls() - first;
        return SimAnswer{0, {1, 0, 0, 0, 2, 0, 1, 0}};
    });
    EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 16, 0}}));
    EXPECT_GE(*pollsSeen, 3);
    EXPECT_EQ(Parameter(transmitter, 258), "2");
    EXPECT_EQ(ui_.GetCalls(CHeadlessUserInterface::CallKind::kJobProgress).size(), 1u);
}

}  // namespace
