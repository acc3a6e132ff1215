#pragma once

#include <vector>

#include "DeviceScenario.h"
#include "StationServerSim.h"

namespace stationsim {

// The station server's records of simulated transmitters: one object group, and for every
// transmitter the server knows a device record (its Number the DeviceID) and an object; the
// object of a transmitter in alarm has its state bits and a timer set, so that the program shows
// server state 2 for it, and 1 for the others.
DataSet DataSetOfDevices(const std::vector<devsim::DeviceScenario>& devices);

}  // namespace stationsim
