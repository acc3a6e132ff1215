#pragma once

#include <memory>
#include <string>

#include "channels/ConnectorDevice.h"
#include "channels/LowerDevice.h"

// Base of the byte-stream channels (Port, Modem, USB, NET): a lower device moves the bytes and
// the protocol object attached for the job frames, reassembles and waits.
class CStreamConnectorDevice : public CConnectorDevice {
public:
    using CConnectorDevice::CConnectorDevice;

    // Frames the header and payload of the packet, sends it up to `tries` times, each time
    // waiting the packet's time-out, checks the answer's header CRC and stores the bytes after
    // the header as the packet's answer.
    bool Transact(CRequestPacket* packet) override;
    std::shared_ptr<CProtocol> GetProtocol() const override;

    // The lower device; null while the channel has none.
    virtual CLowerDevice* GetLowerDevice() const = 0;

protected:
    void BindProtocol(std::shared_ptr<CProtocol> protocol) override;
};
