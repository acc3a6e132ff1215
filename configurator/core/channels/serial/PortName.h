#pragma once

#include <optional>
#include <string>
#include <string_view>

// The device path of a `Port` value: a value that starts with "/" is a path used as it is;
// "COMn" (n from 1) is the n-th standard serial port /dev/ttyS<n-1>. Anything else names no port.
std::optional<std::string> SerialPortPath(std::string_view port);

// The name of a port's modem log: the port value without the "/dev/" in front and with every
// further "/" replaced by "_", followed by "_modem.log" (COM1_modem.log, ttyUSB0_modem.log).
std::string ModemLogName(std::string_view port);
