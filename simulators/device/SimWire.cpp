/*
 * Writes and reads stream frames and sealed payloads, with little-endian helpers for the numbers
 * in them. EncodeFrame writes the 8-byte header in the clear and scrambles only the data.
 * FrameReader keeps the bytes of any number of Push calls and cuts whole frames out of them,
 * dropping whatever comes before a magic. SealPayload and OpenPayload undo each other: a CRC-16 is
 * appended and then the whole buffer is scrambled, and on opening it is unscrambled and checked.
 */
#include "SimWire.h"

#include <algorithm>

#include "protocol/Crc16.h"
#include "protocol/ProtocolConstants.h"
#include "protocol/Scrambler.h"

namespace devsim {

namespace {

constexpr uint8_t kMagic[4] = {'R', 'V', 'R', 'V'};
constexpr uint8_t kVersion = 16;

}  // namespace

uint16_t ReadU16(const uint8_t* p) {
    // Low byte first: the bytes {0x34, 0x12} give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<uint8_t> EncodeFrame(uint8_t direction, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame(kMagic, kMagic + 4);
    // The length counts the length field, the version and the direction plus the data: 10 data
    // bytes give 14, and an 18-byte frame.
    PutU16(frame, static_cast<uint16_t>(data.size() + 4));
    frame.push_back(kVersion);
    frame.push_back(direction);
    frame.insert(frame.end(), data.begin(), data.end());
    // Only the bytes after the header are scrambled, so the magic and the length stay readable for
    // FrameReader.
    ScrambleBytes(static_cast<uint16_t>(data.size()), frame.data() + kFrameHeader, kStreamFrameKey);
    return frame;
}

void FrameReader::Push(const uint8_t* bytes, size_t length) {
    buffer_.insert(buffer_.end(), bytes, bytes + length);
}

bool FrameReader::Next(Frame& frame) {
    while (true) {
        // Bytes before the first magic are dropped; with no magic in the buffer, all of it goes.
        auto start = std::search(buffer_.begin(), buffer_.end(), kMagic, kMagic + 4);
        buffer_.erase(buffer_.begin(), start);
        if (buffer_.size() < kFrameHeader) {
            return false;
        }
        size_t length = ReadU16(buffer_.data() + 4);
        // A length below 4 cannot even cover its own header; dropping one byte moves past this
        // magic, so the next search finds a later one.
        if (length < 4) {
            buffer_.erase(buffer_.begin());  // not a frame: look for the next magic
            continue;
        }
        // A frame takes length + 4 bytes; until all of them have come, they stay buffered for the
        // next Push.
        if (buffer_.size() < length + 4) {
            return false;
        }
        frame.direction = buffer_[7];
        frame.raw.assign(buffer_.begin(), buffer_.begin() + static_cast<long>(length + 4));
        frame.data.assign(frame.raw.begin() + kFrameHeader, frame.raw.end());
        // The data is unscrambled with the same length and key that EncodeFrame used, which gives
        // back the original payload.
        UnscrambleBytes(static_cast<uint16_t>(frame.data.size()), frame.data.data(),
                        kStreamFrameKey);
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(length + 4));
        return true;
    }
}

void SealPayload(std::vector<uint8_t>& payload, uint32_t key, bool garbleCrc) {
    uint16_t crc = Crc16(payload.data(), payload.size(), 0);
    // The CRC starts at 0 and is appended low byte first; garbleCrc XORs it with a nonzero
    // constant, so the stored value never matches.
    PutU16(payload, garbleCrc ? static_cast<uint16_t>(crc ^ 0x5555) : crc);
    // The scramble covers the payload and the two CRC bytes.
    ScrambleBytes(static_cast<uint16_t>(payload.size()), payload.data(), key);
}

bool OpenPayload(const uint8_t* bytes, size_t length, uint32_t key, std::vector<uint8_t>& plain) {
    // Fewer than 2 bytes cannot hold a CRC; plain is left untouched.
    if (length < 2) {
        return false;
    }
    plain.assign(bytes, bytes + length);
    UnscrambleBytes(static_cast<uint16_t>(length), plain.data(), key);
    // The CRC is the last two unscrambled bytes; plain is cut to the payload before the compare,
    // so it holds the payload even when the check fails.
    uint16_t stored = ReadU16(plain.data() + length - 2);
    plain.resize(length - 2);
    return Crc16(plain.data(), plain.size(), 0) == stored;
}

}  // namespace devsim
