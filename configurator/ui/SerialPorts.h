#pragma once

#include <string>
#include <vector>

// The serial devices that exist below `root` (normally "/dev"): ttyS*, ttyUSB*, ttyACM* and
// serial/by-id/*, in that order, each group in natural order (ttyS2 before ttyS10), as full
// paths.
std::vector<std::string> ListSerialDevices(const std::string& root = "/dev");
