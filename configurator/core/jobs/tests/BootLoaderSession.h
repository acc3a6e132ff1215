#pragma once

#include <string>

#include "base/Config.h"
#include "link/ChannelTimings.h"
#include "channels/PortConnectorDevice.h"
#include "protocol/Connector.h"

// The connector and Port channel of an upload to a boot loader behind a serial line: the
// firmware-mode protocol attached, the line at `port`, DeviceID 1234.
struct BootLoaderSession {
    BootLoaderSession(const std::string& port, const ChannelTimings& timings) {
        config.SetValue("Channel.Port", "Port", port);
        config.SetValue("Channel.Port", "Speed", "115200");
        channel.SetTimings(timings);
        connector.SetChannel(&channel);
        channel.AttachSoftProtocol(connector.CreateSoftProtocol());
        connector.SetDeviceId(1234);
    }

    CConfig config;
    CPortConnectorDevice channel{&config, "Channel.Port"};
    CConnector connector;
};
