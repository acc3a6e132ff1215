#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The station server simulator's own view of the wire: frames of "IRVS", a 24-byte header and up
// to 8164 data bytes, little-endian numbers, strings as a u32 count and windows-1251 bytes.
namespace stationsim {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kFrameHeader = 28;
inline constexpr size_t kFrameData = 8164;

enum : uint32_t { kTypeNone = 0, kTypeKeepAlive = 1, kTypeRequest = 2, kTypeAnswer = 3 };

struct Frame {
    uint32_t type = 0;
    uint32_t total = 0;
    uint32_t reserved = 0;
    uint32_t count = 1;
    uint32_t index = 0;
    Bytes data;
};

void PutU32(Bytes& out, uint32_t value);
void PutU16(Bytes& out, uint16_t value);
void PutText(Bytes& out, const std::string& bytes);  // count and bytes, no conversion
void PutBytes(Bytes& out, const Bytes& bytes);
uint32_t GetU32(const uint8_t* p);

// One frame with its header exactly as given (for faulty frames too).
Bytes EncodeFrame(const Frame& frame);
// A whole packet cut into frames the way a client expects them.
std::vector<Bytes> EncodePacket(uint32_t type, const Bytes& data);

// Collects received bytes and takes whole frames off the front.
class FrameReader {
public:
    void Feed(const uint8_t* bytes, size_t count);
    // 1: a frame was taken; 0: more bytes needed; -1: the bytes are no frame.
    int Next(Frame& frame);

private:
    Bytes pending_;
};

// Joins the frames of one packet; a packet is complete when its last fragment arrived.
class PacketJoiner {
public:
    // True when the frame completed a packet, which is then in `packet`.
    bool Add(const Frame& frame, Frame& packet);

private:
    Frame partial_;
    bool started_ = false;
};

}  // namespace stationsim
