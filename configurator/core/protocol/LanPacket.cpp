/*
 * Holds one packet's kind and its own copy of the bytes; Assign does all checking and copying, and
 * CopyFrom goes through it.
 */
#include "protocol/LanPacket.h"

#include <new>

bool CLanPacket::Assign(int kind, const void* data, long length) {
    Clear();
    if (kind < 0 || kind > kMaxKind || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        data_.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    kind_ = kind;
    return true;
}

bool CLanPacket::CopyFrom(const CLanPacket& other) {
    // Needed because Assign clears first: copying a packet onto itself would empty it before
    // reading.
    if (&other == this) {
        return true;
    }
    return Assign(other.kind_, other.GetData(), static_cast<long>(other.data_.size()));
}

void CLanPacket::Clear() {
    kind_ = 0;
    data_.clear();
}
