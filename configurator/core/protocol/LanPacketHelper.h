#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/LanPacket.h"

// Frames of the byte-stream channels (all numbers little-endian):
//   0  4  magic "RVRV"
//   4  2  length: the number of bytes after the magic, that is data length + 4
//   6  1  version 16 (not checked on receipt)
//   7  1  direction: 1 configurator to device (a packet of kind 2), 2 device to configurator
//   8  n  packet data, scrambled with the stream frame key
class CLanPacketHelperImpl {
public:
    virtual ~CLanPacketHelperImpl() = default;
    // The frame size, 0 when more bytes are needed, -1 when the bytes do not begin a frame.
    virtual long ParseFrame(const uint8_t* /*data*/, size_t /*length*/, CLanPacket* /*out*/) {
        return -1;
    }
    virtual size_t HeaderSize() const { return 0; }
    virtual size_t FrameCount(const CLanPacket& /*packet*/, size_t /*frameBufferSize*/) const {
        return 0;
    }
    virtual bool BuildFrame(const CLanPacket& /*packet*/, size_t /*index*/, uint8_t* /*out*/,
                            size_t /*outSize*/, size_t& /*outLength*/) const {
        return false;
    }
};

// The data of one frame in two pieces: `head` as it is, then `body`, which is first scrambled
// with `bodyKey` when one is given (a request's payload, sealed with the session key).
struct FrameData {
    int kind = CLanPacket::kRequestKind;
    std::span<const uint8_t> head;
    std::span<const uint8_t> body;
    std::optional<uint32_t> bodyKey;

    size_t GetLength() const { return head.size() + body.size(); }
};

class CIrvakLanPacketHelper : public CLanPacketHelperImpl {
public:
    static constexpr size_t kHeaderSize = 8;
    static constexpr uint8_t kVersion = 16;
    static constexpr uint8_t kToDevice = 1;
    static constexpr uint8_t kFromDevice = 2;
    // The length field is 16 bits wide and counts 4 header bytes.
    static constexpr size_t kMaxDataLength = 0xFFFF - 4;

    long ParseFrame(const uint8_t* data, size_t length, CLanPacket* out) override;
    size_t HeaderSize() const override { return kHeaderSize; }
    size_t FrameCount(const CLanPacket& packet, size_t frameBufferSize) const override;
    // A packet always travels in one frame: fails for an index other than 0 and when the frame
    // (header and data) does not fit the output buffer.
    bool BuildFrame(const CLanPacket& packet, size_t index, uint8_t* out, size_t outSize,
                    size_t& outLength) const override;
    // The frame of data in two pieces. The body's two scrambles (its key's, then the frame
    // key's) are done in one pass over its bytes, straight into the output.
    bool BuildFrame(const FrameData& data, uint8_t* out, size_t outSize, size_t& outLength) const;
};
