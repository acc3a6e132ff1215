#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BootLoaderSession.h"
#include "FirmwareImage.h"
#include "JobRunner.h"
#include "LrzszPeer.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "TransferTestSupport.h"
#include "base/FileHelpers.h"
#include "jobs/LoadSoftwareProcessor.h"

namespace {

// The XMODEM-CRC upload to lrzsz's receiver on a pseudo-terminal, a receiver we did not write.
// rx sends no final answer after EOT, so the received file is what counts, and once rx has ended
// the job is cancelled as a user would. rx is started when the job has opened the port and waits
// for it, as a boot loader would be switched on: a ready character sent before would be lost
// while the port is still being set up. rx reads through the peer's relay, so its emptying of
// its input after each answer throws nothing away; the job waits for an answer far longer than a
// slowed rx takes.
TEST(RxInterop, ReceivedFileIsTheFilePaddedWithFF) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    LrzszPeer rx(folder.Path());
    ASSERT_TRUE(rx.IsReady());

    devsim::FirmwareImageSpec spec;
    spec.body = devsim::MakeFirmwareBody(5000);
    const std::vector<uint8_t> file = devsim::MakeFirmwareFile(spec);

    ChannelTimings timings;
    timings.softAnswerMs = 20000;
    timings.softFinalAnswerMs = 100;
    BootLoaderSession session(rx.Path(), timings);
    CConnector& connector = session.connector;
    CTestJobHost host(connector);
    CLoadSoftwareProcessor job(host, file, false);
    job.SetBlockSize(0);
    job.SetTimings({.syncAttempts = 30, .syncMs = 1000, .busyRetryMs = 1, .continuousPauseMs = 1});
    bool started = false;
    bool received = false;
    std::thread watcher;
    auto lines = RunJobCollecting(
        job, connector,
        [&](const std::string& line) {
            if (line == "0|-1|Синхронизация ..." && !started) {
                started = rx.Run({"rx", "-c", "-b", "-q", "received.bin"});
                watcher = std::thread([&] {
                    received = rx.Finish(60000);
                    CancelJob(connector);
                });
            }
        },
        90000);
    if (watcher.joinable()) {
        watcher.join();
    }
    ASSERT_TRUE(started) << "lrzsz's rx cannot start";
    EXPECT_TRUE(received) << "rx did not take the whole transfer: "
                          << ::testing::PrintToString(lines);
    EXPECT_EQ(connector.GetDeviceId(), -1);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[lines.size() - 5], "0|-1|ПАКЕТ: 41") << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[lines.size() - 4], "0|-1|Завершение записи ...");

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(JoinPath(folder.Path(), "received.bin"), bytes));
    std::vector<uint8_t> expected = file;
    expected.resize(41 * 128, 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

}  // namespace
