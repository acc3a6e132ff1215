#pragma once

#include <string>

#include "channels/NetPort.h"
#include "channels/StreamConnectorDevice.h"

// The NET channel: a TCP connection to the device's host and port (keys Host and Port of its
// section).
class CNetConnectorDevice : public CStreamConnectorDevice {
public:
    using CStreamConnectorDevice::CStreamConnectorDevice;

    bool Open(int deviceId) override;
    bool Close() override;
    CLowerDevice* GetLowerDevice() const override { return &port_; }
    void SetTimings(const ChannelTimings& timings) override;

    CNetPort& GetNetPort() { return port_; }

private:
    mutable CNetPort port_;
};
