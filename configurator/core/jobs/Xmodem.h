#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// XMODEM-CRC as a transmitter's boot loader receives it: 133-byte blocks of SOH, block number
// (from 1, 8 bits), its complement, 128 data bytes and the CRC-16/XMODEM of the data, high byte
// first.
inline constexpr size_t kXmodemDataSize = 128;
inline constexpr size_t kXmodemBlockSize = 133;
inline constexpr uint8_t kXmodemSoh = 0x01;
inline constexpr uint8_t kXmodemEot = 0x04;
inline constexpr uint8_t kXmodemPadding = 0xFF;

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection): "123456789" gives 0x31C3.
uint16_t XmodemCrc(std::span<const uint8_t> data);
// Blocks a file of this size takes.
size_t XmodemBlockCount(size_t fileSize);
// Block `blockIndex` (from 0) of the file; the last block is padded with 0xFF.
std::array<uint8_t, kXmodemBlockSize> BuildXmodemBlock(std::span<const uint8_t> file,
                                                       size_t blockIndex);
