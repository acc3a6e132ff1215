#pragma once

#include "channels/LowerDevice.h"

// What the USB channel needs from its lower device (name "USB"): the devices' report device.
class CUsbLowerDevice : public CLowerDevice {
public:
    CUsbLowerDevice() : CLowerDevice("USB") {}

    // Opens report device number `number`.
    virtual bool Open(int number) = 0;
    virtual void Close() = 0;
};
