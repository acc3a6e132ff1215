/*
 * Opens and closes the NET channel's TCP connection. Open reads Host and Port from its section,
 * fails with the settings text when either is missing, and otherwise connects with the job's stop
 * flag; SetTimings passes the connect and send limits to the port.
 */
#include "channels/NetConnectorDevice.h"

#include "link/SettingsCheck.h"

void CNetConnectorDevice::SetTimings(const ChannelTimings& timings) {
    // The base's timings apply as well.
    CStreamConnectorDevice::SetTimings(timings);
    port_.SetConnectTimeout(timings.connectMs);
    port_.SetSendTimeout(timings.sendMs);
}

bool CNetConnectorDevice::Open(int /*deviceId*/) {
    // Nothing is touched while a setting is missing.
    CSettingsCheck settings(GetConfig(), GetSectionName());
    const std::string host = settings.RequireText("Host", "Адрес");
    // Capped at 0xFFFF, so the cast to uint16_t below keeps the value.
    const int port = settings.RequireNumber("Port", "Порт", 0xFFFF);
    if (!settings.Passed()) {
        SetError(settings.Describe(kSettingsWindow));
        return false;
    }
    port_.SetAddress(host, static_cast<uint16_t>(port));
    const StopFlag stop = GetStopFlag();
    if (!port_.Connect(stop.get())) {
        SetError("Невозможно открыть устройство");
        return false;
    }
    return true;
}

bool CNetConnectorDevice::Close() {
    port_.Disconnect();  // nothing to do when no socket is open
    return true;
}
