/*
 * Encodes and decodes the analogue-channel block. A field layout carries the system power byte at
 * offset 0. Four 24-byte entries from byte 8 carry each measuring channel's list value: three
 * pieces as bytes and the rest as little-endian single-precision numbers. The builder fills the
 * entries only after the field layout has accepted the buffer, and the parser pads the answer to
 * the full block first so every entry can be read.
 */
#include "panel/codecs/ChannelBlock.h"

#include <bit>
#include <limits>
#include <vector>

#include "common/codecs/BlockFields.h"
#include "common/codecs/FieldValues.h"
#include "panel/codecs/BlockBuffer.h"
#include "panel/codecs/ListValue.h"
#include "panel/codecs/PanelBlocks.h"
#include "panel/codecs/PanelIds.h"

namespace panel {

using namespace pkp;
using namespace BlockCodecs::Fields;
using BlockCodecs::BlockLayout;
using BlockCodecs::Field;

namespace {

constexpr Field kPowerField[] = {U8(0, kSystemPower)};
constexpr BlockLayout kChannelBlock = PlainBlock(kChannelBlockSize, 81, kPowerField);
constexpr size_t kFirstChannelOffset = 8;
constexpr size_t kChannelEntrySize = 24;
// Pieces 0 to 2 are bytes at offsets 0 to 2 of the entry, pieces 3 to 6 single-precision
// numbers at offsets 8, 12, 16 and 20.
constexpr int kBytePieces = 3;
constexpr size_t kFirstNumberAt = 8;

// Channel 0 starts at byte 8 and channel 3 at byte 80, so the last entry ends exactly at byte 104,
// the block size.
size_t ChannelOffset(int channel) {
    return kFirstChannelOffset + kChannelEntrySize * static_cast<size_t>(channel);
}

// Piece 3 sits at entry offset 8 and piece 6 at offset 20, ending at the entry's 24th byte.
size_t NumberOffset(int piece) {
    return kFirstNumberAt + 4 * static_cast<size_t>(piece - kBytePieces);
}

// A value beyond the range of single precision becomes an infinity of its sign.
float ToSingle(double number) {
    // Converting a double outside float's range is undefined behaviour in C++, so such values are
    // clamped to infinities first; for example, 1e300 is sent as +infinity.
    if (number > std::numeric_limits<float>::max()) {
        return std::numeric_limits<float>::infinity();
    }
    if (number < -std::numeric_limits<float>::max()) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(number);
}

}  // namespace

bool BuildChannelBlock(const CParameterAccess& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    // The entries are written only after BuildFieldBlock succeeds, so a failed build leaves them
    // unwritten.
    if (!BuildFieldBlock(kChannelBlock, values, buffer, length)) {
        return false;
    }
    for (int j = 0; j < kMeasuringChannels; ++j) {
        std::span<uint8_t> entry = buffer.subspan(ChannelOffset(j), kChannelEntrySize);
        int id = kFirstChannel + j;
        for (int piece = 0; piece < kBytePieces; ++piece) {
            // Byte pieces keep only their low 8 bits, so 260 would be sent as 4.
            entry[static_cast<size_t>(piece)] =
                static_cast<uint8_t>(GetListItemInt(values, id, piece));
        }
        for (int piece = kBytePieces; piece < kChannelPieces; ++piece) {
            float number = ToSingle(GetListItemFloat(values, id, piece));
            // The float's bit pattern is sent little-endian; for example, 1.0f becomes the bytes
            // 00 00 80 3F.
            BlockCodecs::PutLe(entry.subspan(NumberOffset(piece), 4),
                               std::bit_cast<uint32_t>(number));
        }
    }
    return true;
}

bool ParseChannelBlock(CParameterAccess& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    // The copy is full-size, so the entry subspans below stay in range even for a short answer.
    std::vector<uint8_t> block = CopyAnswer(answer, kChannelBlockSize);
    ParseFieldBlock(kChannelBlock, values, block, length);
    for (int j = 0; j < kMeasuringChannels; ++j) {
        std::span<const uint8_t> entry =
            std::span<const uint8_t>(block).subspan(ChannelOffset(j), kChannelEntrySize);
        int id = kFirstChannel + j;
        // Padding comes before the setters below, which fill the pieces by index.
        PadListItems(values, id, kChannelPieces);
        for (int piece = 0; piece < kBytePieces; ++piece) {
            SetListItemInt(values, id, piece, entry[static_cast<size_t>(piece)]);
        }
        for (int piece = kBytePieces; piece < kChannelPieces; ++piece) {
            uint32_t bits = BlockCodecs::GetLe(entry.subspan(NumberOffset(piece), 4));
            // The bits are reinterpreted, not converted, so whatever float the device sent,
            // infinities included, is passed unchanged to SetListItemFloat.
            SetListItemFloat(values, id, piece, std::bit_cast<float>(bits));
        }
    }
    return true;
}

}  // namespace panel
