#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChannelSession.h"
#include "LogFiles.h"
#include "PseudoTerminal.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "UsbDeviceSimulator.h"
#include "base/Config.h"
#include "channels/UsbConnectorDevice.h"
#include "channels/usb/UsbPort.h"

namespace {

// The configurator's USB channel against the simulated transmitter behind a report device.
class UsbChannelEndToEnd : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    std::shared_ptr<devsim::CDeviceEngine> engine = std::make_shared<devsim::CDeviceEngine>();
    devsim::CUsbDeviceSimulator simulator{engine};
    CConfig config;
    CUsbConnectorDevice channel{&config, "Channel.USB"};
    CConnector connector;
};

TEST_F(UsbChannelEndToEnd, WholeJobOverTheReportDevice) {
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    config.SetValue("Channel.USB", "Device", simulator.GetPath());
    PrepareJob(connector, channel);
    RunWholeJob(connector, *engine, "Соединение через канал USB");

    // Every report is 64 bytes; the 100-byte block's frame took several of them.
    auto reports = simulator.GetReceivedReports();
    ASSERT_GT(reports.size(), 4u);
    for (const auto& report : reports) {
        ASSERT_EQ(report.size(), 64u);
        EXPECT_GE(report[0], 2);
        EXPECT_LE(report[0], 64);
        EXPECT_EQ(report[1], 1);
    }
    EXPECT_EQ(std::string(reports[0].begin() + 2, reports[0].begin() + 6), "RVRV");
}

// Each log a job writes over USB (the channel's two, the stream protocol's and the connector's)
// is set aside at its bound and begun anew.
TEST_F(UsbChannelEndToEnd, EveryLogOfTheJobIsSetAsideAtItsBound) {
    constexpr size_t kBound = 2048;
    ScopedLogSizeLimit limit(kBound);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    config.SetValue("Channel.USB", "Device", simulator.GetPath());
    PrepareJob(connector, channel);
    ASSERT_TRUE(connector.Open());
    for (int i = 0; i < 30; ++i) {
        CRequestPacket query;
        query.InitCommand(0, 14, connector.GetTimeout());
        ASSERT_TRUE(connector.Transact(&query)) << i;
    }
    ASSERT_TRUE(connector.Close());
    // The readers write the lines of the last answers while the worker goes on.
    EXPECT_EQ(
        testsupport::WaitForSetAsideLogs(
            folder.Path(), {"usb_port.log", "s_dev.log", "stream_.log", "connector.log"}, kBound),
        "");
}

TEST_F(UsbChannelEndToEnd, AMissingDeviceSaysWhy) {
    config.SetValue("Channel.USB", "Device", "/dev/irvak-no-such-report-device");
    PrepareJob(connector, channel);
    EXPECT_FALSE(connector.Open());
    EXPECT_EQ(TakeLines(connector),
              (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал USB) ...",
                                        "2|-1|Невозможно открыть устройство: "
                                        "/dev/irvak-no-such-report-device не существует"}));
}

// "Отмена" while the channel waits for a report device that takes no more reports: the job ends
// long before the report's write time-out, which is set to a minute here.
TEST(UsbWriteStop, EndsTheJobWhileTheDeviceTakesNoReport) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    devsim::PseudoTerminal device;
    // The device stops taking reports: its side sends the stop character of software flow
    // control, which the line obeys from then on.
    const int line = ::open(device.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(line, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(line, &settings), 0);
    settings.c_iflag |= IXON;
    ASSERT_EQ(::tcsetattr(line, TCSANOW, &settings), 0);
    ASSERT_TRUE(device.Write(std::string(1, static_cast<char>(settings.c_cc[VSTOP]))));
    bool stopped = false;
    for (int i = 0; i < 30000 && !stopped; ++i) {
        pollfd room{line, POLLOUT, 0};
        stopped = ::poll(&room, 1, 0) == 0;
        if (!stopped) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(stopped) << "the line still takes bytes";

    CConfig config;
    config.SetValue("Channel.USB", "Device", device.Path());
    auto port = std::make_unique<CUsbPort>();
    port->SetWriteTimeout(60000);
    CUsbConnectorDevice channel(&config, "Channel.USB", std::move(port));
    CConnector connector;
    PrepareJob(connector, channel, 60000);

    std::atomic<bool> ended{false};
    std::thread worker([&] {
        EXPECT_FALSE(connector.Open());
        ended = true;
    });
    // The opening clears the stop flag before it says so; its first report then waits for room.
    std::vector<std::string> lines;
    for (int i = 0; i < 30000 && lines.empty(); ++i) {
        lines = TakeLines(connector);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(
        lines,
        (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал USB) ..."}));
    // Only the stop flag: no wake-up of the answer wait, so that only the write can end the job.
    const auto stoppedAt = std::chrono::steady_clock::now();
    connector.SetStop(true);
    for (int i = 0; i < 3000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the report still waits for the device";
    // For the record only: the limit above is what the test holds to.
    RecordProperty("stop_to_end_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - stoppedAt)
                                        .count()));
    worker.join();
    EXPECT_EQ(TakeLines(connector),
              (std::vector<std::string>{"2|-1|Нет ответа на запрос", "0|-1|Закрытие соединения ...",
                                        "1|-1| - OK"}));
    ::close(line);
}

}  // namespace
