// The serial devices the settings dialog offers, found in a folder that stands for /dev.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "ui/ConnectionSettings.h"
#include "ui/SerialPorts.h"

namespace {

// Only ttyS, ttyUSB and ttyACM names and entries under serial/by-id are kept, grouped in that
// order and sorted by number within each group (ttyS2 before ttyS10). tty0, ttyX1, console and
// usbmon0 are left out. Both an empty folder and a missing one give an empty list.
TEST(SerialPorts, TheSerialDevicesThatExistInTheirOrder) {
    testsupport::TempFolder dev;
    for (const char* name : {"ttyS10", "ttyS2", "ttyS0", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0",
                             "ttyX1", "console", "usbmon0"}) {
        dev.Write(name, "");
    }
    ASSERT_TRUE(MakeFolders(dev.File("serial/by-id")));
    dev.Write("serial/by-id/usb-FTDI_FT232R-if00-port0", "");
    const std::string root = dev.Path();
    EXPECT_EQ(ListSerialDevices(root),
              (std::vector<std::string>{root + "/ttyS0", root + "/ttyS2", root + "/ttyS10",
                                        root + "/ttyUSB0", root + "/ttyUSB1", root + "/ttyACM0",
                                        root + "/serial/by-id/usb-FTDI_FT232R-if00-port0"}));
    testsupport::TempFolder empty;
    EXPECT_TRUE(ListSerialDevices(empty.Path()).empty());
    EXPECT_TRUE(ListSerialDevices(empty.File("missing")).empty());
}

// The found devices come first, then COM1 to COM32: 1 + 32 = 33 choices. A stored port that is
// already listed, or an empty one, changes nothing. A stored "/dev/ttyUSB3" that was not found is
// put in front, which gives 34.
TEST(SerialPorts, ThePortChoicesKeepAStoredPortThatIsGone) {
    const std::vector<std::string> devices = {"/dev/ttyS0"};
    const QStringList plain = settings::MakePortChoices(devices, "COM3");
    ASSERT_EQ(plain.size(), 33);
    EXPECT_EQ(plain.first(), "/dev/ttyS0");
    EXPECT_EQ(plain[1], "COM1");
    EXPECT_EQ(plain.last(), "COM32");
    EXPECT_EQ(settings::MakePortChoices(devices, "/dev/ttyS0"), plain);
    const QStringList kept = settings::MakePortChoices(devices, "/dev/ttyUSB3");
    EXPECT_EQ(kept.size(), 34);
    EXPECT_EQ(kept.first(), "/dev/ttyUSB3");
    EXPECT_EQ(settings::MakePortChoices(devices, ""), plain);
}

TEST(ConnectionSettings, ChannelTextsAndSections) {
    std::string section = "untouched";
    // A known channel text returns its index and sets the section.
    EXPECT_EQ(settings::ChannelTextToSection("Соединение через канал DATA", section), 2);
    EXPECT_EQ(section, "Channel.Modem");
    // An unknown text returns -1 and leaves the section as it was.
    EXPECT_EQ(settings::ChannelTextToSection("Соединение через модем", section), -1);
    EXPECT_EQ(section, "Channel.Modem");
    EXPECT_EQ(settings::FindChannelSection("Channel.NET"), 4);
    EXPECT_EQ(settings::FindChannelSection("channel.net"), -1) << "case-sensitive";
    EXPECT_EQ(settings::GetSpeeds(), QStringList({"300", "600", "1200", "2400", "4800", "9600",
                                                  "14400", "19200", "38400", "57600", "115200"}));
    // The default speed is the sixth choice, "9600".
    EXPECT_EQ(settings::GetSpeeds()[5], settings::kDefaultSpeed);
}

}  // namespace
