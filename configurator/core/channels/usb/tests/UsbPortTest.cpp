/*
 * Tests CUsbPort against a pseudo-terminal playing the device, plus CSPDevice's opening rules.
 * Each fixture test binds a RecordingProtocol, opens the port on the terminal's path and checks
 * the 64-byte report framing both ways. Log files go to a temporary folder through CLogFile's
 * folder override, where the log tests read them back.
 */
#include "channels/usb/UsbPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "PseudoTerminal.h"
#include "RecordingProtocol.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/LogFile.h"

namespace {

using devsim::PseudoTerminal;

// A 64-byte report as the device writes it: length byte, kind, data, zero padding.
std::string Report(uint8_t lengthByte, uint8_t kind, const std::string& data) {
    std::string report(64, '\0');
    report[0] = static_cast<char>(lengthByte);
    report[1] = static_cast<char>(kind);
    report.replace(2, data.size(), data);
    return report;
}

class UsbPortTest : public ::testing::Test {
protected:
    // The override is set before SetUp makes the port, so every log the port opens lands in the
    // temporary folder; the destructor clears it for the next test.
    UsbPortTest() { CLogFile::SetFolderOverride(logs.Path()); }
    ~UsbPortTest() override { CLogFile::SetFolderOverride({}); }

    void SetUp() override {
        port = std::make_unique<CUsbPort>();
        port->BindProtocol(protocol);
        port->SetDevicePath(device.Path());
        ASSERT_TRUE(port->Open(0)) << port->GetOpenFailure();
    }

    testsupport::TempFolder logs;
    PseudoTerminal device;
    std::shared_ptr<RecordingProtocol> protocol = std::make_shared<RecordingProtocol>();
    std::unique_ptr<CUsbPort> port;
};

TEST_F(UsbPortTest, AFrameOf130BytesLeavesAsReportsOf62_62And6) {
    std::string frame;
    for (int i = 0; i < 130; ++i) {
        frame += static_cast<char>(i);
    }
    ASSERT_TRUE(port->Write(frame.data(), frame.size()));
    // Three reports: 130 bytes = 62 + 62 + 6, since each 64-byte report keeps two bytes for length
    // and kind.
    std::string written = device.Read(3 * 64, testsupport::kWaitLimitMs);
    ASSERT_EQ(written.size(), 3u * 64);

    std::string first = written.substr(0, 64);
    std::string second = written.substr(64, 64);
    std::string third = written.substr(128, 64);
    EXPECT_EQ(first.substr(0, 2), std::string("\x40\x01", 2));
    EXPECT_EQ(first.substr(2), frame.substr(0, 62));
    EXPECT_EQ(second.substr(0, 2), std::string("\x40\x01", 2));
    EXPECT_EQ(second.substr(2), frame.substr(62, 62));
    // Last report: length 6 + 2 = 8, data bytes 124 to 129 (0x7C to 0x81), then zero padding.
    EXPECT_EQ(third.substr(0, 8), std::string("\x08\x01\x7C\x7D\x7E\x7F\x80\x81", 8));
    EXPECT_EQ(third.substr(8), std::string(56, '\0'));
}

TEST_F(UsbPortTest, WritesNothingForAnEmptyFrameAndRefusesNullData) {
    EXPECT_TRUE(port->Write("", 0));
    EXPECT_FALSE(port->Write(nullptr, 5));
    EXPECT_EQ(device.Drain(30), "");
    port->Close();
    EXPECT_FALSE(port->Write("x", 1));
}

TEST_F(UsbPortTest, HandsReportDataUpAndDropsBadReports) {
    std::string reports = Report(5, 1, "abc") +  // taken
                          Report(1, 1, "zz") +   // length byte below 2: dropped
                          Report(0, 1, "zz") +   // length byte 0: dropped
                          Report(66, 1, "zz") +  // longer than the report: dropped
                          Report(4, 2, "qq") +   // another kind: not protocol data
                          Report(64, 1, std::string(62, 'd'));
    // All six reports come in one write; a bad report must drop only itself and not the ones after
    // it.
    ASSERT_TRUE(device.Write(reports));  // one write: the reports still arrive one by one
    // Length 5 leaves 5 - 2 = 3 bytes "abc", length 64 all 62 'd's; the other four add nothing.
    std::string expected = "abc" + std::string(62, 'd');
    EXPECT_EQ(protocol->WaitFor(expected.size(), testsupport::kWaitLimitMs), expected);
}

TEST_F(UsbPortTest, AnUnpluggedDeviceMakesWritesFail) {
    ASSERT_TRUE(port->Write("ok", 2));
    EXPECT_EQ(device.Read(64, testsupport::kWaitLimitMs).substr(0, 4),
              std::string("\x04\x01ok", 4));
    device.Close();
    // The reader notices the device went away; from then on every write fails.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !port->Write("lost", 4); }));
}

TEST_F(UsbPortTest, LogsEveryReportInBothDirections) {
    ASSERT_TRUE(port->Write("\x11\x22", 2));
    ASSERT_TRUE(device.Write(Report(3, 1, "\x33")));
    protocol->WaitFor(1, testsupport::kWaitLimitMs);
    port.reset();
    std::string usbLog = logs.Read(CUsbPort::kLogName);
    // The second bracket counts the report's data bytes: 02 for the two written, 01 for the one
    // read.
    EXPECT_NE(usbLog.find("] - [WRITE] - OK. [1][02]: 11 22 \r\n"), std::string::npos) << usbLog;
    EXPECT_NE(usbLog.find("] - [READ ] - OK. [1][01]: 33 \r\n"), std::string::npos) << usbLog;
    std::string deviceLog = logs.Read(CSPDevice::kLogName);
    EXPECT_NE(deviceLog.find("] - ---------------------------------\r\n"), std::string::npos);
    EXPECT_NE(deviceLog.find("] - BUF - 03 01 33 00 "), std::string::npos) << deviceLog;
}

TEST_F(UsbPortTest, HiddenDataStaysOutOfTheLogs) {
    port->SetDataHidden(true);
    ASSERT_TRUE(port->Write("\x5E\x5E\x5E", 3));
    ASSERT_TRUE(device.Write(Report(5, 1, "\x5F\x5F\x5F")));
    protocol->WaitFor(3, testsupport::kWaitLimitMs);
    port.reset();
    std::string logsText = logs.Read(CUsbPort::kLogName) + logs.Read(CSPDevice::kLogName);
    EXPECT_NE(logsText.find("[WRITE] - OK. [1][03]: "), std::string::npos) << logsText;
    // Only the header with its count stays; neither 5E nor 5F may appear in either log.
    EXPECT_EQ(logsText.find("5E"), std::string::npos) << logsText;
    EXPECT_EQ(logsText.find("5F"), std::string::npos) << logsText;
}

TEST(SPDevice, OpensOnlyIndexZeroAndSaysWhyADeviceIsMissing) {
    EXPECT_EQ(CSPDevice::DefaultDevicePath("USB", 0), "/dev/DORENUSB0");
    testsupport::TempFolder logs;
    CLogFile::SetFolderOverride(logs.Path());
    {
        CSPDevice device;
        // Index 1 is refused before any path is tried, so no failure text is set.
        EXPECT_FALSE(device.Open(1, 0));
        EXPECT_EQ(device.GetOpenFailure(), "");  // nothing was tried
        device.SetDevicePath("/dev/irvak-no-such-report-device");
        EXPECT_FALSE(device.Open(0, 0));
        EXPECT_EQ(device.GetOpenFailure(), "/dev/irvak-no-such-report-device не существует");
        EXPECT_FALSE(device.IsOpen());
    }
    CLogFile::SetFolderOverride({});
}

}  // namespace
