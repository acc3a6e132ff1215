// A line that goes away in the middle of a job (a serial adapter pulled out, the far end of the
// line closed, the USB report device unplugged): the request that waits for an answer ends at
// once with the reason, long before its time-out, and so does every later one.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChannelSession.h"
#include "LineCases.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/Config.h"

namespace {

// The time-out of the requests: only the line's loss can end them within the time a test waits.
constexpr int kAnswerTimeoutMs = 4 * testsupport::kWaitLimitMs;
constexpr int kSilentCode = 14;

TEST(LineLoss, ARequestEndsAtOnceWithTheReasonWhenTheLineGoesAway) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.name);
        auto engine = MakeEngineSilentOn(kSilentCode);
        std::unique_ptr<devsim::CLineFrontEnd> simulator = c.makeSimulator(engine);
        std::string error;
        ASSERT_TRUE(simulator->Start(error)) << error;
        const std::string path = simulator->GetPath();
        CConfig config;
        std::unique_ptr<CConnectorDevice> channel = c.makeChannel(config, path);
        CConnector connector;
        PrepareJob(connector, *channel, kAnswerTimeoutMs);
        ASSERT_TRUE(connector.Open()) << ::testing::PrintToString(TakeLines(connector));
        TakeLines(connector);

        const auto transact = [&] {
            CRequestPacket query;
            query.InitCommand(0, kSilentCode, connector.GetTimeout());
            return connector.Transact(&query);
        };
        std::atomic<bool> ended{false};
        bool answered = true;
        std::thread worker([&] {
            answered = transact();
            ended = true;
        });
        // The device has the request and keeps silent; then its line goes away.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return HasRequest(*engine, kSilentCode); }));
        simulator->Stop();
        const bool endedByItself = testsupport::WaitUntil([&] { return ended.load(); });
        EXPECT_TRUE(endedByItself) << "the request still waits for its time-out";
        if (!endedByItself) {
            PressCancel(connector, *channel);
        }
        worker.join();
        EXPECT_FALSE(answered);
        const std::string reason = "Связь с прибором потеряна: " + c.lostWhat + path + c.lostHow;
        const std::string failed = "2|" + std::to_string(kSilentCode) + "|" + reason;
        EXPECT_EQ(TakeLines(connector), std::vector<std::string>{failed});

        // A later request fails at once, as the line is gone; closing needs no line.
        EXPECT_FALSE(transact());
        EXPECT_EQ(TakeLines(connector), std::vector<std::string>{failed});
        EXPECT_TRUE(connector.Close());
        EXPECT_EQ(TakeLines(connector),
                  (std::vector<std::string>{"0|-1|Закрытие соединения ...", "1|-1| - OK"}));
    }
}

}  // namespace
