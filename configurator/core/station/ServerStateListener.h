#pragma once

#include <cstdint>

// Whom the station adapter tells that the server's view of devices changed: the main frame in
// the program. Calls come from the adapter's event thread and from the station client library's
// worker thread, possibly at the same time, and must not wait for the thread that stops the
// adapter.
class CServerStateListener {
public:
    virtual ~CServerStateListener() = default;

    // Refresh the server state of the tree device with that DeviceID.
    virtual void RefreshDeviceState(int32_t deviceId) = 0;
    // Refresh the server state of every transmitter.
    virtual void RefreshAllDeviceStates() = 0;
    // The station session lost its server connection (false) or logged in again by itself
    // (true); every state is refreshed besides.
    virtual void ServerConnectionChanged(bool /*connected*/) {}
};
