#include "jobs/Xmodem.h"

#include <algorithm>

#include "protocol/Crc16.h"

uint16_t XmodemCrc(std::span<const uint8_t> data) {
    // The protocol's CRC-16 takes each byte in at the low end of the register; two more zero
    // bytes push the whole message through, which gives the XMODEM value.
    static const uint8_t kFlush[2] = {0, 0};
    return Crc16(kFlush, sizeof(kFlush), Crc16(data.data(), data.size(), 0));
}

size_t XmodemBlockCount(size_t fileSize) {
    return (fileSize + kXmodemDataSize - 1) / kXmodemDataSize;
}

std::array<uint8_t, kXmodemBlockSize> BuildXmodemBlock(std::span<const uint8_t> file,
                                                       size_t blockIndex) {
    std::array<uint8_t, kXmodemBlockSize> block;
    const uint8_t number = static_cast<uint8_t>(blockIndex + 1);
    block[0] = kXmodemSoh;
    block[1] = number;
    block[2] = static_cast<uint8_t>(0xFF - number);
    const size_t offset = std::min(file.size(), blockIndex * kXmodemDataSize);
    const size_t count = std::min(kXmodemDataSize, file.size() - offset);
    std::span<uint8_t> data(block.data() + 3, kXmodemDataSize);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), count, data.begin());
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(count), data.end(), kXmodemPadding);
    const uint16_t crc = XmodemCrc(data);
    block[131] = static_cast<uint8_t>(crc >> 8);
    block[132] = static_cast<uint8_t>(crc);
    return block;
}
