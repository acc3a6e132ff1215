#pragma once

#include <cstdint>

#include "SimRecords.h"

// Records and pushes of the station server simulator that the tests of server states share.
namespace stationtest {

// Push codes of the station server.
constexpr uint32_t kPushObjectChanged = 1002;
constexpr uint32_t kPushDeviceAdded = 1003;
constexpr uint32_t kPushDeviceDeleted = 1004;
constexpr uint32_t kPushDeviceChanged = 1005;
constexpr uint32_t kPushEvent = 1016;

// An object state that, with timers set, gives the server state 2 (alarm).
constexpr uint32_t kAlarm = 0x1000000;

// The server object of a device record, with timers set.
inline stationsim::SimRecord ServerObject(int64_t id, int64_t deviceId, int64_t state) {
    return stationsim::SimRecord(stationsim::RecordKind::Object)
        .Set("ID", id)
        .Set("Number", id)
        .Set("DeviceID", deviceId)
        .SetText("Settings", "Timer.2=30\r\nTimer.3=0")
        .Set("State", state);
}

inline stationsim::SimRecord ServerDevice(int64_t id, int64_t number) {
    return stationsim::SimRecord(stationsim::RecordKind::Device)
        .Set("ID", id)
        .Set("Number", number);
}

// The body of an event push.
inline stationsim::SimRecord Event(int type, int subType, int64_t deviceNumber) {
    return stationsim::SimRecord(stationsim::RecordKind::Event)
        .Set("Type", type)
        .Set("SubType", subType)
        .Set("DeviceNumber", deviceNumber);
}

}  // namespace stationtest
