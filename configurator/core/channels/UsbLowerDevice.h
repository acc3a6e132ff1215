#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "link/LowerDevice.h"

// What the USB channel needs from its lower device (name "USB"): the devices' report device.
class CUsbLowerDevice : public CLowerDevice {
public:
    CUsbLowerDevice() : CLowerDevice("USB") {}

    // Opens report device number `number`, or the path set before when there is one.
    virtual bool Open(int number) = 0;
    virtual void Close() = 0;
    // A device path used in place of the numbered one (empty: the numbered one).
    virtual void SetDevicePath(std::string /*path*/) {}
    // The job's stop flag (null: none): once it is set, a write waiting for the device to take a
    // report ends, failed.
    virtual void SetStopFlag(std::shared_ptr<const std::atomic<bool>> /*stop*/) {}
    // Why the last Open failed, in words for the user (empty: no reason known).
    virtual std::string GetOpenFailure() const { return {}; }
};
