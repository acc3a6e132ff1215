#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "ServerPacket.h"
#include "base/FileHelpers.h"

namespace rvc {

// Frames of the station server protocol: the magic "IRVS", a 24-byte header (type, total,
// fragment length, reserved, fragment count, fragment index; little-endian u32) and the
// fragment's data. A frame is at most 8192 bytes long.
class CServerFrameCodec {
public:
    static constexpr size_t kHeaderSize = 28;
    static constexpr size_t kLargestFrame = 8192;
    static constexpr size_t kLargestFragment = kLargestFrame - kHeaderSize;  // 8164

    // The most data a packet may declare: the bound of the program's other whole reads. A
    // server's largest real answers (the object list of a large station, the images of one
    // object) take some MiB; a frame that declares more is refused before anything of its packet
    // is kept.
    static constexpr size_t kLargestPacket = kWholeFileSizeLimit;

    // Outcomes of ParseServerFrame when the bytes can never become a frame: kPacketTooLarge for
    // an otherwise sound frame of a packet above the largest, kBadFrame for any other fault.
    static constexpr int kBadFrame = -1;
    static constexpr int kPacketTooLarge = -2;

    explicit CServerFrameCodec(size_t largestFrame = kLargestFrame,
                               size_t largestPacket = kLargestPacket);

    // Examines the bytes at the front of a receive buffer. Returns the frame's length and fills
    // `fragment` when a whole frame is there, 0 when more bytes are needed, kBadFrame when the
    // bytes are no acceptable frame (wrong magic, type above 3, a fragment length above the
    // total or the largest fragment, no fragments, an index outside the count, or a total that
    // the fragments cannot carry), kPacketTooLarge when the total is above the largest packet
    // (then `fragment` holds the frame's header without data). For kBadFrame, `fault` (when
    // given) receives what is wrong and the header's numbers, for the log.
    int ParseServerFrame(std::span<const uint8_t> bytes, CServerPacket& fragment,
                         std::string* fault = nullptr) const;

    // data length / largest fragment + 1: an exact multiple ends with an empty fragment.
    uint32_t GetFragmentCount(size_t dataLength) const;

    // Writes fragment `index` of the packet into `frame` (at least the largest frame long).
    // False for a type above 3, an index outside the count or a frame buffer too small.
    bool BuildServerFrame(const CServerPacket& packet, uint32_t index, std::span<uint8_t> frame,
                          size_t& frameLength) const;

    size_t GetLargestFrame() const { return largestFrame_; }
    size_t GetLargestFragment() const { return largestFrame_ - kHeaderSize; }
    size_t GetLargestPacket() const { return largestPacket_; }

private:
    // What breaks the header's rules, or null when nothing does.
    const char* FindHeaderFault(uint32_t type, uint32_t total, uint32_t length, uint32_t count,
                                uint32_t index) const;

    size_t largestFrame_;
    size_t largestPacket_;
};

}  // namespace rvc
