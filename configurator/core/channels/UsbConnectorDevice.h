#pragma once

#include <memory>
#include <string>

#include "channels/StreamConnectorDevice.h"
#include "channels/UsbLowerDevice.h"

// The USB channel: the devices' report device number 0.
class CUsbConnectorDevice : public CStreamConnectorDevice {
public:
    // Without a lower device given, the channel drives the USB report device (CUsbPort).
    CUsbConnectorDevice(CConfig* config, std::string sectionName,
                        std::unique_ptr<CUsbLowerDevice> usb = nullptr);
    ~CUsbConnectorDevice() override;

    bool Open(int deviceId) override;
    bool Close() override;
    CLowerDevice* GetLowerDevice() const override { return usb_.get(); }

    void SetUsbDevice(std::unique_ptr<CUsbLowerDevice> usb);
    // The report writes watch the flag too.
    void SetStopFlag(StopFlag stop) override;

private:
    std::unique_ptr<CUsbLowerDevice> usb_;
};
