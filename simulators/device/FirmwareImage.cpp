/*
 * Builds, writes and reads back firmware files for the simulator. MakeFirmwareFile fills a
 * 128-byte header with a counting pattern, stores the settings-base flag and the body seed in it,
 * whitens the header with the fixed header seed, then appends the body and whitens it with the
 * body seed. Whiten XORs in a keystream that depends only on the seed, so running it twice with
 * the same seed gives back the input; ReadPlainHeader relies on this. MakeFirmwareBody makes
 * repeatable bodies from a salt.
 */
#include "FirmwareImage.h"

#include <algorithm>
#include <fstream>

#include "protocol/ProtocolConstants.h"

namespace devsim {

// A 16-bit shift register starts at the seed; each keystream bit is the register's low bit before
// the shift, filling the byte from bit 0 up, and the XOR of the taps enters at bit 15.
void Whiten(uint8_t* bytes, size_t length, uint16_t seed) {
    uint16_t r = seed;
    for (size_t i = 0; i < length; ++i) {
        uint8_t keystream = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (r & 1) {
                keystream = static_cast<uint8_t>(keystream | (1 << bit));
            }
            const unsigned taps = static_cast<unsigned>(r) ^ (r >> kWhiteningTapA) ^
                                  (r >> kWhiteningTapB) ^ (r >> kWhiteningTapC);
            r = static_cast<uint16_t>((r >> 1) | ((taps & 1u) << 15));
        }
        bytes[i] ^= keystream;
    }
}

// MSB-first with initial value 0 and no final XOR, so an empty input gives 0.
uint16_t XmodemCrc16(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                      : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::vector<uint8_t> MakeFirmwareFile(const FirmwareImageSpec& spec) {
    std::vector<uint8_t> file(kFirmwareHeaderBytes);
    for (size_t i = 0; i < kFirmwareHeaderBytes; ++i) {
        // Byte i is 0xA0 + i truncated to 8 bits, so byte 127 holds 0x1F.
        file[i] = static_cast<uint8_t>(0xA0 + i);
    }
    file[5] = spec.settingsBaseFlag ? 1 : 0;
    // The body seed is stored low byte first: the default 0x5D17 puts 0x17 in byte 6 and 0x5D in
    // byte 7.
    file[6] = static_cast<uint8_t>(spec.bodySeed);
    file[7] = static_cast<uint8_t>(spec.bodySeed >> 8);
    // The header is whitened before the body is appended, so the body's whitening starts fresh at
    // offset 128.
    Whiten(file.data(), kFirmwareHeaderBytes, kFirmwareHeaderSeed);
    file.insert(file.end(), spec.body.begin(), spec.body.end());
    Whiten(file.data() + kFirmwareHeaderBytes, spec.body.size(), spec.bodySeed);
    return file;
}

std::vector<uint8_t> MakeFirmwareBody(size_t size, uint32_t salt) {
    std::vector<uint8_t> body(size);
    // The salt only changes the xorshift start state; each byte is the top 8 bits of the state
    // after one step.
    uint32_t x = 0x9E3779B9u ^ salt;
    for (uint8_t& byte : body) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<uint8_t>(x >> 24);
    }
    return body;
}

bool WriteFirmwareFile(const std::string& path, const FirmwareImageSpec& spec) {
    std::vector<uint8_t> file = MakeFirmwareFile(spec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // The stream state after the flush also carries a failed open or write, so either gives false.
    return static_cast<bool>(out.flush());
}

std::vector<uint8_t> ReadPlainHeader(const std::vector<uint8_t>& file) {
    // A file shorter than 128 bytes yields a header of its own length; unwhitening still starts
    // from the header seed at offset 0, as in MakeFirmwareFile.
    std::vector<uint8_t> header(
        file.begin(),
        file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), kFirmwareHeaderBytes)));
    Whiten(header.data(), header.size(), kFirmwareHeaderSeed);
    return header;
}

}  // namespace devsim
