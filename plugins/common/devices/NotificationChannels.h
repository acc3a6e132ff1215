#pragma once

#include <cstdint>

#include "plugin_framework/Device.h"

// A device object whose parameter 257 ("Активные каналы") switches notification channels, each
// carried by the channel byte of one block: the transmitters and "EXT.LN.01". Its device class
// names the block of each bit; the notification page switches channels through it.
class CNotificationChannels {
public:
    // The write code of the block that carries channel bit `bit`; -1 when none does.
    virtual int32_t GetChannelWriteCode(int bit) const = 0;

protected:
    CNotificationChannels() = default;
    CNotificationChannels(const CNotificationChannels&) = default;
    CNotificationChannels& operator=(const CNotificationChannels&) = default;
    ~CNotificationChannels() = default;
};

// Sets or clears bit `bit` of the device's parameter 257 and, with `notify`, reports the change
// with the write code of the block that carries the bit (-1 for a device without notification
// channels).
void SetNotificationChannel(CDevice& device, int bit, bool on, bool notify);
