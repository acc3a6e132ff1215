#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "StationRecords.h"
#include "StationServerSim.h"
#include "station/RVC_ClientProxy.h"
#include "station/StationConnection.h"

namespace stationtest {

using namespace std::chrono_literals;

// How long a test waits for something that happens on another thread.
constexpr auto kLimit = 5s;

// Polls the condition every few milliseconds; false when it does not hold within the limit.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Connects to the station simulator as "operator" with the first client library found.
inline void ConnectAsOperator(CStationConnection& connection, uint16_t port) {
    std::string error;
    ASSERT_EQ(connection.Connect(GetFirstServerClientLibrary(),
                                 {"127.0.0.1", port, "operator", "secret"}, error),
              CStationConnection::Result::kConnected)
        << error;
}

}  // namespace stationtest
