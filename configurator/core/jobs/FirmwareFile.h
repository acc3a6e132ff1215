#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A firmware file (*.sbin): a 128-byte header whitened from the fixed header seed, then the body
// whitened from the seed in header bytes 6 and 7 (little-endian, whitening removed). Header byte
// 5 (whitening removed) asks the device to check its settings base.
// A file shorter than the header is that header cut short; it travels filled up to the header's
// size with 0xFF (PadFirmwareHeader), as XMODEM fills its last block.
inline constexpr size_t kFirmwareHeaderSize = 128;
inline constexpr size_t kMinFirmwareFileSize = 12;
inline constexpr size_t kMaxFirmwareFileSize = 1048576;
inline constexpr size_t kSettingsBaseFlagOffset = 5;
inline constexpr size_t kBodySeedOffset = 6;
inline constexpr uint8_t kFirmwarePadding = 0xFF;

// The beginning of the message about a file of a size that cannot be uploaded.
inline constexpr const char* kBadFirmwareSizeText = "Неверный размер файла ПО";

// From 12 bytes to 1 MiB.
bool IsFirmwareFileSizeValid(size_t size);
// Reads a whole firmware file. False for a file that cannot be used, with the user's message in
// `error`: no name, a path that cannot be opened or is no regular file, a size that is not valid
// (checked before anything is read), or a read that fails; `systemError` (when given) gets the
// system's error code of a failed open or read, 0 for the other refusals.
bool ReadFirmwareFile(const std::string& path, std::vector<uint8_t>& file, std::string& error,
                      int* systemError = nullptr);
// Fills a file shorter than the header up to the header's size.
void PadFirmwareHeader(std::vector<uint8_t>& file);

// The body seed from header bytes 6 and 7; the file must hold at least 8 bytes.
uint16_t ReadBodySeed(std::span<const uint8_t> file);
// Removes the body's whitening in place.
void RemoveBodyWhitening(std::span<uint8_t> file);
// Clears the settings-base flag in the (whitened) header; false when it was already clear.
bool ClearSettingsBaseFlag(std::span<uint8_t> file);
