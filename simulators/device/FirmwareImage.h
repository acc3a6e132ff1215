#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Firmware files (*.sbin) for tests and for trying the program by hand, written apart from the
// program's own reading of them: a 128-byte header whitened from the fixed header seed, holding
// the settings-base flag at byte 5 and the body seed at bytes 6 and 7, then the whitened body.
namespace devsim {

inline constexpr size_t kFirmwareHeaderBytes = 128;

// XORs the whitening keystream from `seed` into the bytes (the rule of ProtocolConstants.h).
void Whiten(uint8_t* bytes, size_t length, uint16_t seed);

// CRC-16/XMODEM, bit by bit.
uint16_t XmodemCrc16(const uint8_t* bytes, size_t length);

struct FirmwareImageSpec {
    std::vector<uint8_t> body;  // the body as the device keeps it (whitening removed)
    uint16_t bodySeed = 0x5D17;
    bool settingsBaseFlag = false;  // header byte 5
};

// The bytes of a firmware file; the header's other bytes carry a recognisable pattern.
std::vector<uint8_t> MakeFirmwareFile(const FirmwareImageSpec& spec);
// A body of `size` bytes that is not periodic in any block size the program uses.
std::vector<uint8_t> MakeFirmwareBody(size_t size, uint32_t salt = 1);
// Writes a firmware file; false when it cannot be written.
bool WriteFirmwareFile(const std::string& path, const FirmwareImageSpec& spec);

// The header of a file with its whitening removed.
std::vector<uint8_t> ReadPlainHeader(const std::vector<uint8_t>& file);

}  // namespace devsim
