/*
 * Writes and reads the simulator's frames: the four bytes IRVS, six little-endian u32 header words
 * and up to kFrameData data bytes. EncodePacket splits a packet into such frames, FrameReader
 * takes whole frames off a received byte stream, and PacketJoiner reassembles consecutive
 * fragments into one packet.
 */
#include "SimWire.h"

#include <cstring>

namespace stationsim {

void PutU32(Bytes& out, uint32_t value) {
    // Least significant byte first, so 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutText(Bytes& out, const std::string& bytes) {
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutBytes(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

Bytes EncodeFrame(const Frame& frame) {
    Bytes out = {'I', 'R', 'V', 'S'};
    PutU32(out, frame.type);
    PutU32(out, frame.total);
    PutU32(out, static_cast<uint32_t>(frame.data.size()));
    PutU32(out, frame.reserved);
    PutU32(out, frame.count);
    PutU32(out, frame.index);
    PutBytes(out, frame.data);
    return out;
}

std::vector<Bytes> EncodePacket(uint32_t type, const Bytes& data) {
    // Always one frame more than the whole frames in data: 100 bytes give one frame, exactly 8164
    // give two with the second empty, and an empty packet still gives one empty frame.
    const uint32_t count = static_cast<uint32_t>(data.size() / kFrameData + 1);
    std::vector<Bytes> frames;
    for (uint32_t i = 0; i < count; ++i) {
        Frame f;
        f.type = type;
        f.total = static_cast<uint32_t>(data.size());
        f.count = count;
        f.index = i;
        const size_t begin = size_t{i} * kFrameData;
        const size_t end = std::min(data.size(), begin + kFrameData);
        f.data.assign(data.begin() + static_cast<std::ptrdiff_t>(begin),
                      data.begin() + static_cast<std::ptrdiff_t>(end));
        frames.push_back(EncodeFrame(f));
    }
    return frames;
}

void FrameReader::Feed(const uint8_t* bytes, size_t count) {
    pending_.insert(pending_.end(), bytes, bytes + count);
}

int FrameReader::Next(Frame& frame) {
    if (pending_.size() < 4) {
        return 0;
    }
    // The magic is checked as soon as four bytes exist, so other bytes are rejected without
    // waiting for a full header; on -1 nothing is removed from pending_.
    if (std::memcmp(pending_.data(), "IRVS", 4) != 0) {
        return -1;
    }
    if (pending_.size() < kFrameHeader) {
        return 0;
    }
    const uint8_t* h = pending_.data();
    // Header words sit at offsets 4 type, 8 total, 12 data length, 16 reserved, 20 count and 24
    // index.
    const uint32_t length = GetU32(h + 12);
    if (length > kFrameData) {
        return -1;
    }
    if (pending_.size() < kFrameHeader + length) {
        return 0;
    }
    frame.type = GetU32(h + 4);
    frame.total = GetU32(h + 8);
    frame.reserved = GetU32(h + 16);
    frame.count = GetU32(h + 20);
    frame.index = GetU32(h + 24);
    frame.data.assign(h + kFrameHeader, h + kFrameHeader + length);
    pending_.erase(pending_.begin(),
                   pending_.begin() + static_cast<std::ptrdiff_t>(kFrameHeader + length));
    return 1;
}

bool PacketJoiner::Add(const Frame& frame, Frame& packet) {
    // Index 0 always starts a new packet and discards any unfinished one. Any other frame must
    // directly follow the last one taken and have the same type, or the packet is dropped.
    if (frame.index == 0) {
        partial_ = frame;
        started_ = true;
    } else if (started_ && frame.index == partial_.index + 1 && frame.type == partial_.type) {
        PutBytes(partial_.data, frame.data);
        partial_.index = frame.index;
    } else {
        started_ = false;
        return false;
    }
    if (partial_.index + 1 < partial_.count) {
        return false;
    }
    started_ = false;
    packet = std::move(partial_);
    // A packet whose joined size differs from its declared total still ends here, but Add returns
    // false for it.
    return packet.data.size() == packet.total;
}

}  // namespace stationsim
