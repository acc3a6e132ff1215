#pragma once

#include <array>
#include <cstddef>
#include <mutex>

#include "channels/usb/Packet.h"

// A ring of packet copies between the report reader and the port's reader. It holds at most
// kSlots - 1 packets: a push into a full ring drops the oldest.
class CPacketFifo {
public:
    static constexpr size_t kSlots = 100;

    void Push(const CPacket& packet);
    // False when the ring is empty.
    bool Pop(CPacket& packet);
    size_t GetCount() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::array<CPacket, kSlots> slots_;
    size_t read_ = 0;
    size_t write_ = 0;
};
