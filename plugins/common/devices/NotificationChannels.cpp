/*
 * Switches one bit of a device's channel parameter through the block codecs, using the write code
 * of the block that carries it.
 */
#include "common/devices/NotificationChannels.h"

#include "common/codecs/ChannelBits.h"
#include "common/devices/DeviceParameters.h"

void SetNotificationChannel(CDevice& device, int bit, bool on, bool notify) {
    // A device that does not implement CNotificationChannels passes write code -1.
    const auto* channels = dynamic_cast<const CNotificationChannels*>(&device);
    CDeviceParameters parameters(device);
    BlockCodecs::SetChannelBit(parameters, bit, on, notify,
                               channels != nullptr ? channels->GetChannelWriteCode(bit) : -1);
}
