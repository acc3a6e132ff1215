/*
 * A mutex-guarded ring of kSlots packets in which read_ == write_ means empty, so one slot always
 * stays unused. Push overwrites, and drops the oldest when full; Pop moves out the front packet.
 */
#include "channels/usb/PacketFifo.h"

void CPacketFifo::Push(const CPacket& packet) {
    std::lock_guard<std::mutex> lock(lock_);
    slots_[write_] = packet;
    write_ = (write_ + 1) % kSlots;
    if (write_ == read_) {
        read_ = (read_ + 1) % kSlots;  // full: the oldest packet goes
    }
}

bool CPacketFifo::Pop(CPacket& packet) {
    std::lock_guard<std::mutex> lock(lock_);
    if (read_ == write_) {
        return false;
    }
    packet = std::move(slots_[read_]);
    slots_[read_].Clear();
    read_ = (read_ + 1) % kSlots;
    return true;
}

size_t CPacketFifo::GetCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    // Adding kSlots keeps the difference non-negative: with write 2 and read 98, (2 + 100 - 98) %
    // 100 = 4.
    return (write_ + kSlots - read_) % kSlots;
}

void CPacketFifo::Clear() {
    std::lock_guard<std::mutex> lock(lock_);
    for (CPacket& slot : slots_) {
        slot.Clear();
    }
    read_ = write_ = 0;
}
