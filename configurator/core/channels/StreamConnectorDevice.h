#pragma once

#include <memory>
#include <string>

#include "link/ConnectorDevice.h"
#include "link/LowerDevice.h"

// Base of the byte-stream channels (Port, Modem, USB, NET): a lower device moves the bytes and
// the protocol object attached for the job frames, reassembles and waits.
class CStreamConnectorDevice : public CConnectorDevice {
public:
    using CConnectorDevice::CConnectorDevice;

    // Frames the header and payload of the packet, sends it up to `tries` times, each time
    // waiting the packet's time-out, checks the answer's header CRC and stores the bytes after
    // the header as the packet's answer.
    bool Transact(CRequestPacket* packet) override;
    // The payload's session scramble is done while the frame is built.
    bool SealsWhileFraming() const override { return true; }
    std::shared_ptr<CProtocol> GetProtocol() const override;

    // With the firmware-mode protocol attached: the data goes to the boot loader and the answer
    // is awaited (only awaited for a length of 0); otherwise StreamSoftRequest.
    int SoftRequest(const uint8_t* data, size_t length, int& blockIndex, int& blockSize) override;
    // With the firmware-mode protocol attached: true when the boot loader sent its ready
    // character within the time; otherwise true at once.
    bool SoftSync(uint32_t milliseconds) override;
    // Sends firmware request data as a kind-10 packet scrambled with the session key and reads
    // the device's answer. A length of 1 or less answers 0 without sending anything.
    virtual int StreamSoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                                  int& blockSize);

    // The lower device; null while the channel has none.
    virtual CLowerDevice* GetLowerDevice() const = 0;

protected:
    void BindProtocol(std::shared_ptr<CProtocol> protocol) override;
    // With the lower device's line lost (CLowerDevice::GetLineLoss): its reason becomes the error
    // text, and true; a request on a lost line fails at once.
    bool FailOnLineLoss();
};
