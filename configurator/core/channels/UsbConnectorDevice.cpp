/*
 * Connects the stream channel to a USB lower device, which defaults to a CUsbPort when none is
 * given. SetUsbDevice and SetStopFlag pass the channel's stop flag down so report writes end on a
 * stop. Open points the device at the section's Device path before opening number 0, and turns its
 * failure reason into the channel's error.
 */
#include "channels/UsbConnectorDevice.h"

#include "base/Config.h"
#include "channels/usb/UsbPort.h"

CUsbConnectorDevice::CUsbConnectorDevice(CConfig* config, std::string sectionName,
                                         std::unique_ptr<CUsbLowerDevice> usb)
    : CStreamConnectorDevice(config, std::move(sectionName)),
      usb_(usb ? std::move(usb) : std::make_unique<CUsbPort>()) {}

CUsbConnectorDevice::~CUsbConnectorDevice() = default;

void CUsbConnectorDevice::SetUsbDevice(std::unique_ptr<CUsbLowerDevice> usb) {
    // A device set later gets the flag already held by the channel, since SetStopFlag reaches only
    // the device present at that time.
    usb_ = std::move(usb);
    if (usb_) {
        usb_->SetStopFlag(GetStopFlag());
    }
}

void CUsbConnectorDevice::SetStopFlag(StopFlag stop) {
    CStreamConnectorDevice::SetStopFlag(stop);
    if (usb_) {
        usb_->SetStopFlag(std::move(stop));
    }
}

bool CUsbConnectorDevice::Open(int /*deviceId*/) {
    if (!usb_) {
        SetError("Невозможно открыть устройство");
        return false;
    }
    // Key Device names the report device where udev gives it another name.
    usb_->SetDevicePath(GetConfig() != nullptr ? GetConfig()->GetString(GetSectionName(), "Device")
                                               : std::string());
    // With no config, or an empty Device key, the path is empty and the numbered device 0 is
    // opened.
    if (!usb_->Open(0)) {
        std::string reason = usb_->GetOpenFailure();
        // The lower device's reason, when it gives one, follows the message after a colon.
        SetError(reason.empty() ? "Невозможно открыть устройство"
                                : "Невозможно открыть устройство: " + reason);
        return false;
    }
    return true;
}

bool CUsbConnectorDevice::Close() {
    if (usb_) {
        usb_->Close();
    }
    return true;
}
