#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ByteBuffer.h"

// Firmware blocks outside the boot loader's XMODEM.
//
// Firmware request data, what CConnector::SoftRequest carries in stream mode (little-endian):
// block number (32 bits, 1 for the 128-byte header, n + 2 for body block n), data length (32
// bits), data.
//
// Body of a kind-10 packet after the kind byte: {0; the 128 header bytes with their whitening
// removed} for the header, {1; body block index (16 bits); the block's bytes} otherwise. The
// answer after the kind byte: result (8 bits), then optionally the device's block index (16 bits)
// and its preferred block size (16 bits).
inline constexpr size_t kFirmwareRequestHeaderSize = 8;
inline constexpr uint32_t kFirmwareHeaderBlockNumber = 1;

std::vector<uint8_t> BuildFirmwareRequest(uint32_t blockNumber, std::span<const uint8_t> data);

struct FirmwareRequestView {
    uint32_t blockNumber = 0;
    std::span<const uint8_t> data;
};
// False when the bytes are shorter than the data length they announce.
bool ParseFirmwareRequest(std::span<const uint8_t> bytes, FirmwareRequestView& request);

// Appends the kind-10 body of a request to a payload; the header block is told by its block
// number 1 and index 0, and its whitening is removed here.
bool AppendFirmwareBlockBody(CByteBuffer& payload, const FirmwareRequestView& request,
                             int blockIndex);

struct FirmwareAnswer {
    int result = 0;
    int blockIndex = -1;  // -1: the answer carries none
    int blockSize = 0;    // 0: the answer carries none
};
// Reads result, block index and block size; false when not even the result byte is there.
bool ReadFirmwareAnswer(CByteBuffer& reader, FirmwareAnswer& answer);
