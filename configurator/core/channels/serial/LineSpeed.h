#pragma once

#include <array>
#include <optional>

// The speeds that the settings offer for the Port and Modem channels, in baud.
inline constexpr std::array<int, 11> kSettingsSpeeds = {300,   600,   1200,  2400,  4800,  9600,
                                                        14400, 19200, 38400, 57600, 115200};

// Sets both speeds of an open serial line: a rate with a termios constant is set with that
// constant, any other (14400, ...) as an arbitrary rate. False with errno set when the line
// refuses it or the speed is not positive.
bool SetLineSpeed(int fd, int speed);
// The line's output speed in baud, as the kernel holds it; none when it cannot be read.
std::optional<int> GetLineSpeed(int fd);
