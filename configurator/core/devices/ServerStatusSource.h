#pragma once

#include <cstdint>
#include <string>

// What the device helper reads from the station server to show a transmitter's server state.
// The station adapter implements it while a server session exists.
class CServerStatusSource {
public:
    // The fields of the server's device record that the state needs.
    struct DeviceRecord {
        int32_t id = 0;  // the record's ID, which object records refer to
    };
    // The fields of the server's object record that the state needs.
    struct ObjectRecord {
        std::string settings;  // key-value lines (CR LF apart)
        uint32_t state = 0;
    };

    virtual ~CServerStatusSource() = default;

    // The device record whose Number is the transmitter's DeviceID; false when there is none or
    // the server cannot be asked.
    virtual bool GetDeviceByNumber(int32_t number, DeviceRecord& device) = 0;
    // Whether the station session reports itself connected.
    virtual bool IsConnected() = 0;
    // The object record of a device record's ID; false when there is none.
    virtual bool GetObjectByDeviceId(int32_t deviceId, ObjectRecord& object) = 0;
};
