#include "channels/NetConnectorDevice.h"

#include "base/Config.h"

void CNetConnectorDevice::SetTimings(const ChannelTimings& timings) {
    CStreamConnectorDevice::SetTimings(timings);
    port_.SetConnectTimeout(timings.connectMs);
    port_.SetSendTimeout(timings.sendMs);
}

bool CNetConnectorDevice::Open(int /*deviceId*/) {
    if (GetConfig() == nullptr) {
        return false;
    }
    std::string host = GetConfig()->GetString(GetSectionName(), "Host");
    int port = GetConfig()->GetInt(GetSectionName(), "Port", 0);
    if (host.empty() || port <= 0) {
        return false;  // missing settings: the error text stays as it was
    }
    if (port > 0xFFFF) {
        SetError("Невозможно открыть устройство");
        return false;
    }
    port_.SetAddress(host, static_cast<uint16_t>(port));
    if (!port_.Connect()) {
        SetError("Невозможно открыть устройство");
        return false;
    }
    return true;
}

bool CNetConnectorDevice::Close() {
    port_.Disconnect();  // nothing to do when no socket is open
    return true;
}
