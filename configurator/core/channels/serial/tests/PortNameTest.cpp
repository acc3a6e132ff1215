/*
 * Table tests for serial port names. SerialPortPath maps "COMn" with n of 1 or more to
 * "/dev/ttyS(n-1)" and passes absolute paths through; any other value, including lower-case or
 * zero, names no port. ModemLogName turns a port into a file name with no slashes.
 */
#include "channels/serial/PortName.h"

#include <gtest/gtest.h>

namespace {

struct PortCase {
    const char* value;
    const char* path;  // nullptr: names no port
};

TEST(SerialPortPath, MapsPortValues) {
    const PortCase cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM9", "/dev/ttyS8"},
        {"COM12", "/dev/ttyS11"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI-if00", "/dev/serial/by-id/usb-FTDI-if00"},
        {"COM0", nullptr},
        {"COM", nullptr},
        {"COM1x", nullptr},
        {"XCOM12", nullptr},
        {"com1", nullptr},
        {"ttyUSB0", nullptr},
        {"", nullptr},
    };
    for (const PortCase& c : cases) {
        auto path = SerialPortPath(c.value);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.has_value()) << c.value;
        } else {
            // ASSERT rather than EXPECT, so the optional is never dereferenced when it is empty.
            ASSERT_TRUE(path.has_value()) << c.value;
            EXPECT_EQ(*path, c.path) << c.value;
        }
    }
}

TEST(ModemLogName, KeepsTheLogInItsFolder) {
    EXPECT_EQ(ModemLogName("COM1"), "COM1_modem.log");
    EXPECT_EQ(ModemLogName("/dev/ttyUSB0"), "ttyUSB0_modem.log");
    EXPECT_EQ(ModemLogName("/dev/pts/7"), "pts_7_modem.log");
    // "/dev/" is dropped, any other leading slash goes, and remaining slashes become underscores.
    // That turns "/tmp/../etc/x" into one name, "tmp_.._etc_x_modem.log", inside the log folder.
    EXPECT_EQ(ModemLogName("/tmp/../etc/x"), "tmp_.._etc_x_modem.log");
}

}  // namespace
