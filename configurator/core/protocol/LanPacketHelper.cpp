/*
 * Frames a packet for the stream channel and reads frames back: four magic bytes, a 16-bit
 * little-endian length, a version byte, a direction byte, then the scrambled data. ParseFrame
 * unscrambles a received frame into a CLanPacket; BuildFrame scrambles a packet, or a head and
 * separately keyed body, into one frame.
 */
#include "protocol/LanPacketHelper.h"

#include <cstring>

#include "protocol/ProtocolConstants.h"
#include "protocol/Scrambler.h"

namespace {

constexpr uint8_t kMagic[4] = {'R', 'V', 'R', 'V'};

}  // namespace

// Returns 0 while more bytes are needed, -1 for a bad frame, otherwise the bytes the frame takes;
// with a null out it only measures.
long CIrvakLanPacketHelper::ParseFrame(const uint8_t* data, size_t length, CLanPacket* out) {
    if (data == nullptr || length < kHeaderSize) {
        return 0;
    }
    if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
        return -1;
    }
    // The length counts everything after the magic, so the frame is 4 bytes longer and the data 4
    // shorter: 10 data bytes give a length of 14 and an 18-byte frame.
    size_t frameLength = static_cast<size_t>(data[4] | data[5] << 8);
    if (length < frameLength + 4) {
        return 0;
    }
    if (frameLength <= 3) {
        return -1;
    }
    if (out != nullptr) {
        int kind = data[7] == kFromDevice ? CLanPacket::kAnswerKind : CLanPacket::kRequestKind;
        size_t dataLength = frameLength - 4;
        if (!out->Assign(kind, data + kHeaderSize, static_cast<long>(dataLength))) {
            return -1;
        }
        UnscrambleBytes(static_cast<uint16_t>(dataLength), out->GetMutableData(), kStreamFrameKey);
    }
    return static_cast<long>(frameLength + 4);
}

size_t CIrvakLanPacketHelper::FrameCount(const CLanPacket& packet, size_t frameBufferSize) const {
    if (frameBufferSize <= kHeaderSize) {
        return 0;
    }
    // Data that fills whole frames still gets one frame more: with 100 bytes of room after the
    // header, 200 bytes give 3.
    return packet.GetDataLength() / (frameBufferSize - kHeaderSize) + 1;
}

bool CIrvakLanPacketHelper::BuildFrame(const CLanPacket& packet, size_t index, uint8_t* out,
                                       size_t outSize, size_t& outLength) const {
    // A packet always goes out as a single frame.
    if (index != 0) {
        return false;
    }
    FrameData data;
    data.kind = packet.GetKind();
    data.head = {packet.GetData(), packet.GetDataLength()};
    return BuildFrame(data, out, outSize, outLength);
}

bool CIrvakLanPacketHelper::BuildFrame(const FrameData& data, uint8_t* out, size_t outSize,
                                       size_t& outLength) const {
    const size_t dataLength = data.GetLength();
    if (out == nullptr || dataLength > kMaxDataLength || outSize < dataLength + kHeaderSize) {
        return false;
    }
    std::memcpy(out, kMagic, sizeof(kMagic));
    size_t lengthField = dataLength + 4;
    out[4] = static_cast<uint8_t>(lengthField);
    out[5] = static_cast<uint8_t>(lengthField >> 8);
    out[6] = kVersion;
    out[7] = data.kind == CLanPacket::kRequestKind ? kToDevice : kFromDevice;
    uint8_t* head = out + kHeaderSize;
    uint8_t* body = head + data.head.size();
    CScrambler frame(kStreamFrameKey);
    frame.Scramble(data.head.data(), head, data.head.size());
    if (data.bodyKey) {
        CScrambler bodyScrambler(*data.bodyKey);
        frame.ScrambleAfter(bodyScrambler, data.body.data(), body, data.body.size());
    } else {
        frame.Scramble(data.body.data(), body, data.body.size());
    }
    outLength = dataLength + kHeaderSize;
    return true;
}
