#pragma once

#include <cstddef>
#include <cstdint>

// What a lower device hands received bytes to: the protocol object of the current job.
class IByteReceiver {
public:
    virtual ~IByteReceiver() = default;
    // Called on the device's reader thread; false when the bytes are refused.
    virtual bool OnData(const uint8_t* data, size_t length) = 0;
    // Drops everything received so far.
    virtual void Reset() {}
};
