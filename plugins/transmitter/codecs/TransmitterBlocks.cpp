/*
 * Fills a transmitter's password block: 8 bytes for PasswordBlock::k13, or 24 for k141 opening
 * with the block marker, each holding the password converted to windows-1251 and fitted to eight
 * characters, with zeros elsewhere.
 */
#include "transmitter/codecs/TransmitterBlocks.h"

#include <algorithm>
#include <string>

#include "base/Cp1251.h"

namespace SpiCodecs {

namespace {

constexpr size_t kPasswordChars = 8;

}  // namespace

size_t GetPasswordBlockSize(PasswordBlock block) {
    return block == PasswordBlock::k141 ? 24 : 8;
}

bool EncodePassword(PasswordBlock block, std::string_view password, std::span<uint8_t> buffer,
                    uint32_t* length) {
    size_t size = GetPasswordBlockSize(block);
    // A buffer shorter than the block is refused before any byte or *length is written.
    if (buffer.size() < size) {
        return false;
    }
    std::fill_n(buffer.begin(), size, 0);
    size_t offset = 0;
    if (block == PasswordBlock::k141) {
        buffer[0] = BlockCodecs::kBlockMarker;
        offset = 1;
    }
    std::string bytes = Utf8ToCp1251(password);
    // Cuts a longer password to eight characters or pads a shorter one with blanks, so the copy
    // writes exactly eight bytes: all of the k13 block, or bytes 1 to 8 of the k141 block.
    bytes.resize(kPasswordChars, ' ');
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
    if (length != nullptr) {
        *length = static_cast<uint32_t>(size);
    }
    return true;
}

}  // namespace SpiCodecs
