#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ServerPacket.h"

namespace rvc {

// Frames of the station server protocol: the magic "IRVS", a 24-byte header (type, total,
// fragment length, reserved, fragment count, fragment index; little-endian u32) and the
// fragment's data. A frame is at most 8192 bytes long.
class CServerFrameCodec {
public:
    static constexpr size_t kHeaderSize = 28;
    static constexpr size_t kLargestFrame = 8192;
    static constexpr size_t kLargestFragment = kLargestFrame - kHeaderSize;  // 8164

    // Outcome of ParseServerFrame when the bytes can never become a frame.
    static constexpr int kBadFrame = -1;

    explicit CServerFrameCodec(size_t largestFrame = kLargestFrame);

    // Examines the bytes at the front of a receive buffer. Returns the frame's length and fills
    // `fragment` when a whole frame is there, 0 when more bytes are needed, kBadFrame when the
    // bytes are no acceptable frame (wrong magic, type above 3, a fragment length above the
    // total or the largest fragment, no fragments, an index outside the count, or a total that
    // the fragments cannot carry).
    int ParseServerFrame(std::span<const uint8_t> bytes, CServerPacket& fragment) const;

    // data length / largest fragment + 1: an exact multiple ends with an empty fragment.
    uint32_t GetFragmentCount(size_t dataLength) const;

    // Writes fragment `index` of the packet into `frame` (at least the largest frame long).
    // False for a type above 3, an index outside the count or a frame buffer too small.
    bool BuildServerFrame(const CServerPacket& packet, uint32_t index, std::span<uint8_t> frame,
                          size_t& frameLength) const;

    size_t GetLargestFrame() const { return largestFrame_; }
    size_t GetLargestFragment() const { return largestFrame_ - kHeaderSize; }

private:
    size_t largestFrame_;
};

}  // namespace rvc
