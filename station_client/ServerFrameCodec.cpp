/*
 * Turns the bytes at the front of a receive buffer into one packet fragment, and cuts an outgoing
 * packet into frames no longer than the largest frame. Parsing checks things in a fixed order: the
 * magic, then the header's numbers through FindHeaderFault, then the packet bound, and only then
 * whether the fragment's data has arrived. So a bad or oversized frame is reported from its header
 * alone. Building derives the fragment count and each fragment's offset from the largest fragment,
 * the same size the parser checks against, and both sides share the little-endian helpers below.
 */
#include "ServerFrameCodec.h"

#include <cstdio>
#include <cstring>

namespace rvc {

namespace {

constexpr uint8_t kMagic[4] = {'I', 'R', 'V', 'S'};

// Reads the four bytes as little-endian whatever the host's byte order; PutU32 writes the same
// layout, so a value survives a round trip.
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace

// A largest frame no longer than the header falls back to the default, which keeps
// GetLargestFragment above zero for the division in GetFragmentCount and keeps its subtraction
// from wrapping; the packet bound is taken as given.
CServerFrameCodec::CServerFrameCodec(size_t largestFrame, size_t largestPacket)
    : largestFrame_(largestFrame > kHeaderSize ? largestFrame : kLargestFrame),
      largestPacket_(largestPacket) {}

const char* CServerFrameCodec::FindHeaderFault(uint32_t type, uint32_t total, uint32_t length,
                                               uint32_t count, uint32_t index) const {
    if (type > kMaxPacketType) {
        return "packet type above 3";
    }
    if (length > total) {
        return "fragment length above the total";
    }
    if (length > GetLargestFragment()) {
        return "fragment length above the largest fragment";
    }
    if (count == 0) {
        return "no fragments";
    }
    if (index >= count) {
        return "fragment index outside the fragment count";
    }
    // Widened to 64 bits so count times the fragment size cannot wrap; with the default 8164-byte
    // fragment, a count of 2 carries a total of at most 16328.
    if (static_cast<uint64_t>(total) > uint64_t{count} * GetLargestFragment()) {
        return "total above what its fragments can carry";
    }
    return nullptr;
}

int CServerFrameCodec::ParseServerFrame(std::span<const uint8_t> bytes, CServerPacket& fragment,
                                        std::string* fault) const {
    // Fewer than 4 bytes cannot show the magic yet, so the caller waits; from 4 bytes on, a wrong
    // magic is refused before the rest of the header arrives.
    if (bytes.size() < sizeof(kMagic)) {
        return 0;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        if (fault != nullptr) {
            char text[64];
            std::snprintf(text, sizeof(text), "no frame magic: bytes %02X %02X %02X %02X", bytes[0],
                          bytes[1], bytes[2], bytes[3]);
            *fault = text;
        }
        return kBadFrame;
    }
    if (bytes.size() < kHeaderSize) {
        return 0;
    }
    const uint8_t* h = bytes.data();
    const uint32_t type = GetU32(h + 4);
    const uint32_t total = GetU32(h + 8);
    const uint32_t length = GetU32(h + 12);
    const uint32_t reserved = GetU32(h + 16);
    const uint32_t count = GetU32(h + 20);
    const uint32_t index = GetU32(h + 24);
    // Every number is checked before a byte is copied: a frame that breaks one of these rules
    // can never become acceptable by waiting.
    if (const char* broken = FindHeaderFault(type, total, length, count, index)) {
        if (fault != nullptr) {
            char text[256];
            std::snprintf(text, sizeof(text),
                          "%s: type %u, total %u, fragment length %u, fragment count %u, "
                          "index %u, largest fragment %zu",
                          broken, type, total, length, count, index, GetLargestFragment());
            *fault = text;
        }
        return kBadFrame;
    }
    // Checked before waiting for the data, so an oversized packet is refused as soon as its header
    // is in; the fragment keeps that header with empty data.
    if (total > largestPacket_) {
        fragment.AssignFragment(type, total, reserved, count, index, {});
        return kPacketTooLarge;
    }
    // length is at most the largest fragment here, so the sum cannot wrap.
    if (bytes.size() < kHeaderSize + length) {
        return 0;
    }
    fragment.AssignFragment(type, total, reserved, count, index,
                            bytes.subspan(kHeaderSize, length));
    return static_cast<int>(kHeaderSize + length);
}

uint32_t CServerFrameCodec::GetFragmentCount(size_t dataLength) const {
    return static_cast<uint32_t>(dataLength / GetLargestFragment() + 1);
}

bool CServerFrameCodec::BuildServerFrame(const CServerPacket& packet, uint32_t index,
                                         std::span<uint8_t> frame, size_t& frameLength) const {
    const uint32_t count = GetFragmentCount(packet.data.size());
    if (packet.type > kMaxPacketType || index >= count || frame.size() < largestFrame_) {
        return false;
    }
    // Every fragment but the last is full. With the default 8164-byte fragment, 10000 bytes give
    // count 2: index 0 takes offset 0 and 8164 bytes, index 1 offset 8164 and 1836 bytes; exactly
    // 8164 bytes give an empty index 1.
    const size_t offset = size_t{index} * GetLargestFragment();
    const size_t length = index + 1 < count ? GetLargestFragment() : packet.data.size() - offset;
    uint8_t* f = frame.data();
    std::memcpy(f, kMagic, sizeof(kMagic));
    PutU32(f + 4, packet.type);
    PutU32(f + 8, static_cast<uint32_t>(packet.data.size()));
    PutU32(f + 12, static_cast<uint32_t>(length));
    PutU32(f + 16, packet.reserved);
    PutU32(f + 20, count);
    PutU32(f + 24, index);
    // An empty fragment copies nothing, so memcpy is never handed the data pointer of an empty
    // packet.
    if (length != 0) {
        std::memcpy(f + kHeaderSize, packet.data.data() + offset, length);
    }
    frameLength = kHeaderSize + length;
    return true;
}

}  // namespace rvc
