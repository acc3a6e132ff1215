#include "channels/UsbConnectorDevice.h"

CUsbConnectorDevice::CUsbConnectorDevice(CConfig* config, std::string sectionName,
                                         std::unique_ptr<CUsbLowerDevice> usb)
    : CStreamConnectorDevice(config, std::move(sectionName)), usb_(std::move(usb)) {}

CUsbConnectorDevice::~CUsbConnectorDevice() = default;

void CUsbConnectorDevice::SetUsbDevice(std::unique_ptr<CUsbLowerDevice> usb) {
    usb_ = std::move(usb);
}

bool CUsbConnectorDevice::Open(int /*deviceId*/) {
    if (!usb_ || !usb_->Open(0)) {
        SetError("Невозможно открыть устройство");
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
