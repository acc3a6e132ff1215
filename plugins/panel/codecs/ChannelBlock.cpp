#include "codecs/ChannelBlock.h"

#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "codecs/BlockFields.h"
#include "codecs/ListValue.h"
#include "codecs/PanelIds.h"

namespace panel {

using namespace pkp;

namespace {

constexpr std::array kPowerField = {ByteField(0, kSystemPower)};
constexpr size_t kFirstChannelOffset = 8;
constexpr size_t kChannelEntrySize = 24;
// Pieces 0 to 2 are bytes at offsets 0 to 2 of the entry, pieces 3 to 6 single-precision
// numbers at offsets 8, 12, 16 and 20.
constexpr int kBytePieces = 3;
constexpr size_t kFirstNumberAt = 8;

size_t NumberOffset(int piece) {
    return kFirstNumberAt + 4 * static_cast<size_t>(piece - kBytePieces);
}

// A value beyond the range of single precision becomes an infinity of its sign.
float ToSingle(double number) {
    if (number > std::numeric_limits<float>::max()) {
        return std::numeric_limits<float>::infinity();
    }
    if (number < -std::numeric_limits<float>::max()) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(number);
}

std::span<const uint8_t> ChannelEntry(std::span<const uint8_t> block, int channel) {
    return block.subspan(kFirstChannelOffset + kChannelEntrySize * static_cast<size_t>(channel),
                         kChannelEntrySize);
}

}  // namespace

bool BuildChannelBlock(const IParameterValues& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    if (!PrepareBlock(buffer, kChannelBlockSize)) {
        return false;
    }
    WriteFields(kPowerField, values, buffer);
    for (int j = 0; j < kMeasuringChannels; ++j) {
        std::span<uint8_t> entry = buffer.subspan(
            kFirstChannelOffset + kChannelEntrySize * static_cast<size_t>(j), kChannelEntrySize);
        int id = kFirstChannel + j;
        for (int piece = 0; piece < kBytePieces; ++piece) {
            entry[static_cast<size_t>(piece)] =
                static_cast<uint8_t>(GetListItemInt(values, id, piece));
        }
        for (int piece = kBytePieces; piece < kChannelPieces; ++piece) {
            float number = ToSingle(GetListItemFloat(values, id, piece));
            PutLE(entry, NumberOffset(piece), 4, std::bit_cast<uint32_t>(number));
        }
    }
    length = kChannelBlockSize;
    return true;
}

bool ParseChannelBlock(IParameterValues& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kChannelBlockSize);
    ReadFields(kPowerField, values, block);
    for (int j = 0; j < kMeasuringChannels; ++j) {
        std::span<const uint8_t> entry = ChannelEntry(block, j);
        int id = kFirstChannel + j;
        PadListItems(values, id, kChannelPieces);
        for (int piece = 0; piece < kBytePieces; ++piece) {
            SetListItemInt(values, id, piece, entry[static_cast<size_t>(piece)]);
        }
        for (int piece = kBytePieces; piece < kChannelPieces; ++piece) {
            float number = std::bit_cast<float>(GetLE(entry, NumberOffset(piece), 4));
            SetListItemFloat(values, id, piece, number);
        }
    }
    length = kChannelBlockSize;
    return true;
}

}  // namespace panel
