#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "StationServerSim.h"
#include "station/RVC_ClientProxy.h"
#include "station/StationConnection.h"

namespace stationtest {

using namespace std::chrono_literals;

// How long a test waits for something that happens on another thread.
constexpr auto kLimit = 5s;

// Push codes of the station server.
constexpr uint32_t kPushObjectChanged = 1002;
constexpr uint32_t kPushDeviceAdded = 1003;
constexpr uint32_t kPushDeviceDeleted = 1004;
constexpr uint32_t kPushDeviceChanged = 1005;
constexpr uint32_t kPushEvent = 1016;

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

// The body of an event push.
inline stationsim::SimRecord Event(int type, int subType, int64_t deviceNumber) {
    return stationsim::SimRecord(stationsim::RecordKind::Event)
        .Set("Type", type)
        .Set("SubType", subType)
        .Set("DeviceNumber", deviceNumber);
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
