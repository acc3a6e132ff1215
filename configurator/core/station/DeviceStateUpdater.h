#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "station/ServerStateListener.h"
#include "station/StationConnection.h"

class CDeviceHelper;
class CDeviceObject;

// Refreshes the server state of the device helper's transmitters when the station adapter asks,
// and has the user interface show each state that changed. The walk holds the helper's lock, so
// the object list does not change under it; the user interface must not wait for its own thread
// in RefreshTreeItem (that thread may be stopping the adapter).
class CDeviceStateUpdater : public CServerStateListener {
public:
    // The helper is not owned and must outlive the updater.
    explicit CDeviceStateUpdater(CDeviceHelper& helper) : helper_(helper) {}

    void RefreshDeviceState(int32_t deviceId) override;
    void RefreshAllDeviceStates() override;
    // Refreshes one object: nothing when it is gone, has no server state or, with
    // `onlyDeviceIds`, when its DeviceID is not among them.
    void RefreshObject(int32_t objectId,
                       const std::unordered_set<int32_t>* onlyDeviceIds = nullptr);
    // The object IDs of the transmitters, the objects that have a server state, in list order.
    std::vector<int32_t> GetTransmitterIds() const;

    // What a station connection does with a new adapter: make it the helper's source of server
    // states and the LAN channel's connection (null: none).
    static CStationConnection::AdapterChanged BindTo(CDeviceHelper& helper);

private:
    void Refresh(CDeviceObject* object);

    CDeviceHelper& helper_;
};
