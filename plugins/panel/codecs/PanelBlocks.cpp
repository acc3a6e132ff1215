/*
 * Encodes and decodes the fixed parameter blocks of the control panels. Blocks made only of fields
 * are BlockLayout tables run through BuildFieldBlock and ParseFieldBlock, thin wrappers over the
 * common EncodeBlock and DecodeBlock. Loop and output values are lists of pieces, so their bytes
 * are written and read one by one. Loop blocks first run the field engine over the whole block and
 * then fill the loop pairs. Their field table therefore leaves bytes 3 to 3 + 2·loops − 1 to the
 * pieces.
 */
#include "panel/codecs/PanelBlocks.h"

#include <array>
#include <vector>

#include "common/codecs/BlockFields.h"
#include "common/codecs/FieldValues.h"
#include "panel/codecs/BlockBuffer.h"
#include "panel/codecs/ListValue.h"
#include "panel/codecs/PanelIds.h"

namespace panel {

using namespace pkp;
using namespace BlockCodecs::Fields;
using BlockCodecs::BlockLayout;
using BlockCodecs::Field;

namespace {

// Delay (2 bytes) and first loop number (1 byte); the loop pairs start at offset 3.
constexpr size_t kLoopBlockHeader = 3;
// Line check, strategy and a 2-byte duration through PutLe/GetLe.
constexpr size_t kOutputBlockEntry = 4;

// Delay, first loop number and, behind the loops, the delayed-alarm byte. The layout refers to
// the fields it holds, so it is built in place and never copied.
class CLoopBlockLayout {
public:
    explicit CLoopBlockLayout(const LoopBlockFormat& format) {
        // With 8 loops the delayed-alarm byte sits at 3 + 16 = 19, in a 20-byte block.
        auto last = static_cast<uint16_t>(kLoopBlockHeader + 2 * format.loops);
        fields_ = {U16(0, kEventDelay), U8(2, kFirstLoopNumber),
                   format.delayedAlarm == DelayedAlarmByte::Negated
                       ? SuppressionOff(last, kDelayedAlarm)
                       : U8(last, kDelayedAlarm)};
        // For Absent the third field is still filled, but first(count) drops it from the span, so
        // it must stay last.
        size_t count = format.delayedAlarm == DelayedAlarmByte::Absent ? 2 : 3;
        layout_ = PlainBlock(static_cast<uint16_t>(LoopBlockSize(format)), 1,
                             std::span<const Field>(fields_).first(count));
    }
    CLoopBlockLayout(const CLoopBlockLayout&) = delete;
    CLoopBlockLayout& operator=(const CLoopBlockLayout&) = delete;

    const BlockLayout& Get() const { return layout_; }

private:
    std::array<Field, 3> fields_{};
    BlockLayout layout_{};
};

constexpr Field kThreeCheckFields[] = {U8(0, kMainsCheck), U8(1, kBatteryCheck),
                                       U8(2, kBatteryVoltageCheck)};
// Byte 1 stays 0 and is not read back.
constexpr Field kMainsAndVoltageFields[] = {U8(0, kMainsCheck), U8(2, kBatteryCheck)};

// ThreeChecks reads bytes 0, 1 and 2; the other layout skips byte 1, so parameter 514 comes from
// byte 2.
BlockLayout PowerBlock(PowerLayout layout) {
    if (layout == PowerLayout::ThreeChecks) {
        return PlainBlock(3, 3, kThreeCheckFields);
    }
    return PlainBlock(3, 3, kMainsAndVoltageFields);
}

constexpr Field kTamperFields[] = {U8(0, kTamperControl)};
constexpr BlockLayout kTamperBlock = PlainBlock(1, 9, kTamperFields);

// A 4-byte block of which only bytes 0 and 1 carry fields.
constexpr Field kRelayFields[] = {U8(0, kRelayTactic), SuppressionOff(1, kRelayInversion)};
constexpr BlockLayout kRelayBlock = PlainBlock(4, 73, kRelayFields);

}  // namespace

bool BuildFieldBlock(const BlockLayout& layout, const CParameterAccess& values,
                     std::span<uint8_t> buffer, uint32_t& length) {
    return BlockCodecs::EncodeBlock(layout, values, buffer, &length);
}

bool ParseFieldBlock(const BlockLayout& layout, CParameterAccess& values,
                     std::span<const uint8_t> answer, uint32_t& length) {
    // The DecodeBlock result is dropped: parsing reports success for any answer, as the header
    // promises.
    BlockCodecs::DecodeBlock(layout, values, answer, &length);
    return true;
}

void WriteLoopPieces(const CParameterAccess& values, int loops, std::span<uint8_t> block,
                     size_t offset) {
    for (int i = 0; i < loops; ++i) {
        size_t at = offset + 2 * static_cast<size_t>(i);
        // Pieces are cut to one byte each, so a stored 260 goes out as 4.
        block[at] = static_cast<uint8_t>(GetListItemInt(values, kFirstLoop + i, 0));
        block[at + 1] = static_cast<uint8_t>(GetListItemInt(values, kFirstLoop + i, 1));
    }
}

void ReadLoopPieces(CParameterAccess& values, int loops, std::span<const uint8_t> block,
                    size_t offset) {
    for (int i = 0; i < loops; ++i) {
        size_t at = offset + 2 * static_cast<size_t>(i);
        int id = kFirstLoop + i;
        // Each loop is padded to kLoopPieces before pieces 0 and 1 are set. Those are stored as
        // the decimal text of the byte.
        PadListItems(values, id, kLoopPieces);
        SetListItemText(values, id, 0, std::to_string(block[at]));
        SetListItemText(values, id, 1, std::to_string(block[at + 1]));
    }
}

size_t LoopBlockSize(const LoopBlockFormat& format) {
    size_t size = kLoopBlockHeader + 2 * static_cast<size_t>(format.loops);
    // 4 loops give 3 + 8 = 11 bytes, or 12 with the delayed-alarm byte.
    return format.delayedAlarm == DelayedAlarmByte::Absent ? size : size + 1;
}

bool BuildLoopBlock(const CParameterAccess& values, const LoopBlockFormat& format,
                    std::span<uint8_t> buffer, uint32_t& length) {
    CLoopBlockLayout loop(format);
    // BuildFieldBlock has already checked the buffer size and zeroed the block. On failure the
    // loop pairs are never written, so nothing reaches the buffer.
    if (!BuildFieldBlock(loop.Get(), values, buffer, length)) {
        return false;
    }
    WriteLoopPieces(values, format.loops, buffer, kLoopBlockHeader);
    return true;
}

bool ParseLoopBlock(CParameterAccess& values, const LoopBlockFormat& format,
                    std::span<const uint8_t> answer, uint32_t& length) {
    CLoopBlockLayout loop(format);
    // CopyAnswer yields a full-size block, zeros where the answer is short, so the pair reads
    // below stay inside it.
    std::vector<uint8_t> block = CopyAnswer(answer, loop.Get().size);
    ParseFieldBlock(loop.Get(), values, block, length);
    ReadLoopPieces(values, format.loops, block, kLoopBlockHeader);
    return true;
}

bool BuildPowerBlock(const CParameterAccess& values, PowerLayout layout, std::span<uint8_t> buffer,
                     uint32_t& length) {
    return BuildFieldBlock(PowerBlock(layout), values, buffer, length);
}

bool ParsePowerBlock(CParameterAccess& values, PowerLayout layout, std::span<const uint8_t> answer,
                     uint32_t& length) {
    return ParseFieldBlock(PowerBlock(layout), values, answer, length);
}

bool BuildTamperBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length) {
    return BuildFieldBlock(kTamperBlock, values, buffer, length);
}

bool ParseTamperBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(kTamperBlock, values, answer, length);
}

bool BuildOutputBlock(const CParameterAccess& values, const OutputBlockFormat& format,
                      std::span<uint8_t> buffer, uint32_t& length) {
    size_t size = kOutputBlockEntry * static_cast<size_t>(format.outputs);
    // The size check happens before any entry is written, so a too-small buffer stays untouched.
    if (!PrepareBlock(buffer, size)) {
        return false;
    }
    for (int k = 0; k < format.outputs; ++k) {
        // Entry k starts at 4·k; output 2, for example, begins at byte 8.
        std::span<uint8_t> entry = buffer.subspan(kOutputBlockEntry * k, kOutputBlockEntry);
        int id = kFirstOutput + k;
        entry[0] = static_cast<uint8_t>(GetListItemInt(values, id, 0));
        entry[1] = static_cast<uint8_t>(GetListItemInt(values, id, 1));
        BlockCodecs::PutLe(entry.subspan(2, 2),
                           static_cast<uint32_t>(GetListItemInt(values, id, 2)));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool ParseOutputBlock(CParameterAccess& values, const OutputBlockFormat& format,
                      std::span<const uint8_t> answer, uint32_t& length) {
    size_t size = kOutputBlockEntry * static_cast<size_t>(format.outputs);
    std::vector<uint8_t> block = CopyAnswer(answer, size);
    for (int k = 0; k < format.outputs; ++k) {
        std::span<const uint8_t> entry =
            std::span<const uint8_t>(block).subspan(kOutputBlockEntry * k, kOutputBlockEntry);
        int id = kFirstOutput + k;
        // Padding uses the model's piece count, so a fourth inversion piece exists where the model
        // has one. The device fills only pieces 0 to 2.
        PadListItems(values, id, format.pieces);
        SetListItemInt(values, id, 0, entry[0]);
        SetListItemInt(values, id, 1, entry[1]);
        SetListItemInt(values, id, 2, BlockCodecs::GetLe(entry.subspan(2, 2)));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool BuildRelayBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length) {
    return BuildFieldBlock(kRelayBlock, values, buffer, length);
}

bool ParseRelayBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(kRelayBlock, values, answer, length);
}

}  // namespace panel
