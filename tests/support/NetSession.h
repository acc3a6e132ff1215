#pragma once

#include <cstdint>
#include <string>

#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/NetConnectorDevice.h"
#include "protocol/Connector.h"

// Header only, for suites that link irvak_core: the connector and the NET channel of a job aimed at
// a port of 127.0.0.1, with a fresh stream protocol attached, the target's device ID and password
// key set and the tests' answer time-out.
struct NetSession {
    NetSession(uint16_t port, int deviceId, uint32_t passwordKey) {
        config.SetValue("Channel.NET", "Host", "127.0.0.1");
        config.SetValue("Channel.NET", "Port", std::to_string(port));
        connector.SetChannel(&channel);
        channel.AttachProtocol(connector.CreateStreamProtocol());
        connector.SetDeviceId(deviceId);
        connector.SetPasswordKey(passwordKey);
        connector.SetTimeout(testsupport::kDeviceAnswerMs);
    }

    CConfig config;
    CNetConnectorDevice channel{&config, "Channel.NET"};
    CConnector connector;
};
