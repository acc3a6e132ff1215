#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A firmware file (*.sbin): a 128-byte header whitened from the fixed header seed, then the body
// whitened from the seed in header bytes 6 and 7 (little-endian, whitening removed). Header byte
// 5 (whitening removed) asks the device to check its settings base.
inline constexpr size_t kFirmwareHeaderSize = 128;
inline constexpr size_t kMaxFirmwareFileSize = 1048576;
inline constexpr size_t kSettingsBaseFlagOffset = 5;
inline constexpr size_t kBodySeedOffset = 6;

// At least the whole header and at most 1 MiB.
bool IsFirmwareFileSizeValid(size_t size);
// Reads a whole firmware file; false for a file that cannot be read or whose size is not valid,
// which is checked before anything is read.
bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file);

// The body seed from header bytes 6 and 7; the file must hold at least 8 bytes.
uint16_t ReadBodySeed(std::span<const uint8_t> file);
// Removes the body's whitening in place.
void RemoveBodyWhitening(std::span<uint8_t> file);
// Clears the settings-base flag in the (whitened) header; false when it was already clear.
bool ClearSettingsBaseFlag(std::span<uint8_t> file);
