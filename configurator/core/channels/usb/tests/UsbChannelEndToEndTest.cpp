#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChannelSession.h"
#include "LogFiles.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "UsbDeviceSimulator.h"
#include "base/Config.h"
#include "channels/UsbConnectorDevice.h"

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

}  // namespace
