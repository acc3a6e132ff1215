#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The simulator's own reading and writing of stream frames and packets, written apart from the
// program's so that a mistake on one side does not hide one on the other. Only the CRC-16 and the
// scrambler are shared.
namespace devsim {

inline constexpr uint8_t kToDevice = 1;
inline constexpr uint8_t kFromDevice = 2;
inline constexpr size_t kFrameHeader = 8;
inline constexpr size_t kPacketHeader = 10;

// A whole frame: "RVRV", u16 length (data + 4), version 16, direction, data scrambled with the
// stream frame key.
std::vector<uint8_t> EncodeFrame(uint8_t direction, const std::vector<uint8_t>& data);

struct Frame {
    uint8_t direction = 0;
    std::vector<uint8_t> data;  // unscrambled
    std::vector<uint8_t> raw;   // the frame as it came
};

// Collects received bytes and cuts frames out of them. Bytes that cannot begin a frame are
// skipped up to the next magic.
class FrameReader {
public:
    void Push(const uint8_t* bytes, size_t length);
    bool Next(Frame& frame);
    size_t Buffered() const { return buffer_.size(); }

private:
    std::vector<uint8_t> buffer_;
};

uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);

// Appends the CRC-16 of the bytes and scrambles everything with the key.
void SealPayload(std::vector<uint8_t>& payload, uint32_t key, bool garbleCrc = false);
// Unscrambles a copy with the key; true when its CRC-16 is right. `plain` gets the bytes without
// the CRC.
bool OpenPayload(const uint8_t* bytes, size_t length, uint32_t key, std::vector<uint8_t>& plain);

}  // namespace devsim
