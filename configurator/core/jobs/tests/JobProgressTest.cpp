// The progress of a job as the thread that started it sees it: the connector's lines, the end of
// the job, "Отмена"; and that the job never holds that thread up.
#include <gtest/gtest.h>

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
