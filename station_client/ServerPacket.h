#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rvc {

// Packet types of the station server protocol.
enum PacketType : uint32_t {
    kPacketNone = 0,
    kPacketKeepAlive = 1,
    kPacketRequest = 2,  // client requests and server pushes
    kPacketAnswer = 3,
};
inline constexpr uint32_t kMaxPacketType = 3;

// One packet of the station server protocol, or one received fragment of it. A packet built for
// sending holds all its data with count 1 and index 0 until the frame codec cuts it.
class CServerPacket {
public:
    CServerPacket() = default;
    CServerPacket(uint32_t type, std::span<const uint8_t> data);

    uint32_t type = kPacketNone;
    uint32_t total = 0;  // data length of the whole packet
    uint32_t reserved = 0;
    uint32_t count = 1;      // fragments of the packet
    uint32_t lastIndex = 0;  // index of the last fragment held
    std::vector<uint8_t> data;

    // Whether no fragment has been taken in since construction or Clear.
    bool IsEmpty() const { return empty_; }
    // Every fragment is there and the data is exactly `total` bytes long.
    bool IsComplete() const;
    // Empties the packet and frees its data.
    void Clear();

    // Takes in the next received fragment. An empty packet accepts only fragment 0; a non-empty
    // one only the fragment after its last, of the same type, count and total, whose data still
    // fits within the total. False (and the packet unchanged) otherwise. The data's room never
    // exceeds the total.
    bool AppendFragment(const CServerPacket& fragment);
    // Makes this packet hold the header and data of a parsed frame.
    void AssignFragment(uint32_t type, uint32_t total, uint32_t reserved, uint32_t count,
                        uint32_t index, std::span<const uint8_t> fragmentData);

private:
    bool empty_ = true;
};

}  // namespace rvc
