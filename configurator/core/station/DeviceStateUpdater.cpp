/*
 * Carries server state refreshes from the station adapter to the device helper. Each public call
 * takes the helper's list lock and finds the objects meant. Refresh then has the helper update an
 * object's server status, and has the user interface redraw that object's tree item only when the
 * helper reports a change.
 */
#include "station/DeviceStateUpdater.h"

#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "station/RVC_Adapter.h"

void CDeviceStateUpdater::Refresh(CDeviceObject* object) {
    // Only transmitters have a server state; the helper leaves every other object alone.
    if (object != nullptr && helper_.RefreshServerStatus(object)) {
        helper_.GetUserInterface().RefreshTreeItem(object->GetObjectId());
    }
}

void CDeviceStateUpdater::RefreshDeviceState(int32_t deviceId) {
    CDeviceHelper::CListLock lock(helper_);
    // A device ID with no object gives null, which Refresh ignores.
    Refresh(helper_.FindObjectByDeviceID(deviceId));
}

void CDeviceStateUpdater::RefreshAllDeviceStates() {
    CDeviceHelper::CListLock lock(helper_);
    for (CDeviceObject* object : helper_.GetObjects()) {
        Refresh(object);
    }
}

void CDeviceStateUpdater::RefreshObject(int32_t objectId,
                                        const std::unordered_set<int32_t>* onlyDeviceIds) {
    CDeviceHelper::CListLock lock(helper_);
    CDeviceObject* object = helper_.FindObject(objectId);
    if (object != nullptr &&
        (onlyDeviceIds == nullptr || onlyDeviceIds->contains(object->GetDeviceID()))) {
        Refresh(object);
    }
}

std::vector<int32_t> CDeviceStateUpdater::GetTransmitterIds() const {
    CDeviceHelper::CListLock lock(helper_);
    std::vector<int32_t> ids;
    for (const CDeviceObject* object : helper_.GetObjects()) {
        if (object->GetKind() == kDeviceKindSpi) {
            ids.push_back(object->GetObjectId());
        }
    }
    return ids;
}

CStationConnection::AdapterChanged CDeviceStateUpdater::BindTo(CDeviceHelper& helper) {
    // The helper is captured by reference, so it must outlive the callback. One adapter pointer
    // fills both roles, and a null adapter clears both.
    return [&helper](CRVC_Adapter* adapter) { helper.SetStationAdapter(adapter, adapter); };
}
