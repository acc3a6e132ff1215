#include "station/DeviceStateUpdater.h"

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
    Refresh(helper_.FindObjectByDeviceID(deviceId));
}

void CDeviceStateUpdater::RefreshAllDeviceStates() {
    CDeviceHelper::CListLock lock(helper_);
    for (CDeviceObject* object : helper_.GetObjects()) {
        Refresh(object);
    }
}

CStationConnection::AdapterChanged CDeviceStateUpdater::BindTo(CDeviceHelper& helper) {
    return [&helper](CRVC_Adapter* adapter) { helper.SetStationAdapter(adapter, adapter); };
}
