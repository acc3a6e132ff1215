#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "StationRecords.h"
#include "StationServerSim.h"
#include "WaitLimit.h"
#include "station/RVC_ClientProxy.h"
#include "station/StationConnection.h"

namespace stationtest {

using namespace std::chrono_literals;

using testsupport::kWaitLimit;
using testsupport::WaitUntil;

// Connects to the station simulator as "operator" with the first client library found.
inline void ConnectAsOperator(CStationConnection& connection, uint16_t port) {
    std::string error;
    ASSERT_EQ(connection.Connect(GetFirstServerClientLibrary(),
                                 {"127.0.0.1", port, "operator", "secret"}, error),
              CStationConnection::Result::kConnected)
        << error;
}

}  // namespace stationtest
