#include "channels/serial/LineSpeed.h"

// The kernel's termios2, which carries a speed in baud beside the speed constant. glibc's
// <termios.h> declares another struct termios, so this file includes only the kernel's.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <climits>

namespace {

// The termios constant of a rate; 0 when there is none.
unsigned int SpeedConstant(int speed) {
    struct Rate {
        int baud;
        unsigned int constant;
    };
    static constexpr Rate kRates[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000}};
    for (const Rate& rate : kRates) {
        if (rate.baud == speed) {
            return rate.constant;
        }
    }
    return 0;
}

}  // namespace

bool SetLineSpeed(int fd, int speed) {
    if (speed <= 0) {
        errno = EINVAL;
        return false;
    }
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    const unsigned int constant = SpeedConstant(speed);
    // The input speed bits cleared: input at the output speed.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= constant != 0 ? constant : BOTHER;
    settings.c_ispeed = static_cast<speed_t>(speed);
    settings.c_ospeed = static_cast<speed_t>(speed);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

std::optional<int> GetLineSpeed(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0 || settings.c_ospeed > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(settings.c_ospeed);
}
