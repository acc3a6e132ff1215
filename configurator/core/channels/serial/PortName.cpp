/*
 * Maps a configured port value to a device path, or to no port, and to a modem log file name.
 */
#include "channels/serial/PortName.h"

#include <charconv>

std::optional<std::string> SerialPortPath(std::string_view port) {
    if (!port.empty() && port.front() == '/') {
        return std::string(port);
    }
    constexpr std::string_view kPrefix = "COM";
    if (port.size() <= kPrefix.size() || port.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    std::string_view digits = port.substr(kPrefix.size());
    unsigned number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars must take every digit and give a nonzero value: "COM3" becomes /dev/ttyS2, while
    // "COM0", "COM3x" and "COM-1" name no port.
    if (error != std::errc() || end != digits.data() + digits.size() || number == 0) {
        return std::nullopt;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string ModemLogName(std::string_view port) {
    constexpr std::string_view kDevFolder = "/dev/";
    // substr clamps to the size, so a value shorter than "/dev/" is compared whole and kept.
    if (port.substr(0, kDevFolder.size()) == kDevFolder) {
        port.remove_prefix(kDevFolder.size());
    }
    // A path outside /dev keeps its parts: "/tmp/p" becomes tmp_p_modem.log.
    while (!port.empty() && port.front() == '/') {
        port.remove_prefix(1);
    }
    std::string name(port);
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name + "_modem.log";
}
