/*
 * Encodes and decodes the control panel's framed records. The loop, power and tamper records are
 * field layouts handed to BuildFieldBlock and ParseFieldBlock, and the loop record also carries
 * the loop pieces from byte 16. The output record is packed by hand, one 24-byte entry per output,
 * turning each output's duration into a mode written twice and a time in tenths. The loop and
 * output parsers work on a copy padded to the record size.
 */
#include "panel/codecs/FramedPanelBlocks.h"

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
using BlockCodecs::GetLe;
using BlockCodecs::PutLe;

namespace {

// Byte 1 holds the first loop number, bytes 2 and 3 the delay, and byte 4 the delayed alarm as
// read, without negation.
constexpr Field kLoopHeaderFields[] = {U8(1, kFirstLoopNumber), U16(2, kEventDelay),
                                       U8(4, kDelayedAlarm)};
constexpr BlockLayout kLoopRecord = MarkedBlock(kLoopRecordSize, 135, kLoopHeaderFields);
constexpr size_t kFirstLoopOffset = 16;

// The second table drops the battery field for callers that pass withBattery false; the record
// size is 64 either way.
constexpr Field kPowerFields[] = {U8(8, kMainsCheck), U8(24, kBatteryCheck)};
constexpr Field kPowerFieldsWithoutBattery[] = {U8(8, kMainsCheck)};

BlockLayout PowerRecord(bool withBattery) {
    if (withBattery) {
        return MarkedBlock(kPowerRecordSize, 133, kPowerFields);
    }
    return MarkedBlock(kPowerRecordSize, 133, kPowerFieldsWithoutBattery);
}

constexpr Field kTamperFields[] = {U8(1, kTamperControl)};
constexpr BlockLayout kTamperRecord = MarkedBlock(kTamperRecordSize, 137, kTamperFields);

// One output of the output record, at 16 + 24k.
constexpr size_t kFirstOutputOffset = 16;
constexpr size_t kOutputEntrySize = 24;
constexpr size_t kStrategyAt = 0;
constexpr size_t kModeAt = 1;
constexpr size_t kModeCopyAt = 5;
constexpr size_t kTenthsAt = 9;
constexpr size_t kPermanentAt = 13;
constexpr size_t kInversionAt = 14;
constexpr size_t kLineCheckAt = 15;
// A duration of 0 (permanent) travels as mode 1 and one second; any other as mode 2.
constexpr uint32_t kPermanentMode = 1;
constexpr uint32_t kTimedMode = 2;
constexpr uint32_t kPermanentTenths = 10;

// Output k spans bytes 16 + 24k to 40 + 24k, so output 7 ends at byte 208, the record size;
// format.outputs above 8 would run past the record.
size_t OutputOffset(int k) {
    return kFirstOutputOffset + kOutputEntrySize * static_cast<size_t>(k);
}

}  // namespace

bool BuildLoopRecord(const CParameterAccess& values, int loops, std::span<uint8_t> buffer,
                     uint32_t& length) {
    // The loop pieces are written only after BuildFieldBlock succeeds, so a failed build leaves
    // them unwritten.
    if (!BuildFieldBlock(kLoopRecord, values, buffer, length)) {
        return false;
    }
    WriteLoopPieces(values, loops, buffer, kFirstLoopOffset);
    return true;
}

bool ParseLoopRecord(CParameterAccess& values, int loops, std::span<const uint8_t> answer,
                     uint32_t& length) {
    // The pieces are read from the padded copy, and that same copy is then handed to
    // ParseFieldBlock.
    std::vector<uint8_t> block = CopyAnswer(answer, kLoopRecordSize);
    ReadLoopPieces(values, loops, block, kFirstLoopOffset);
    return ParseFieldBlock(kLoopRecord, values, block, length);
}

bool BuildPowerRecord(const CParameterAccess& values, bool withBattery, std::span<uint8_t> buffer,
                      uint32_t& length) {
    return BuildFieldBlock(PowerRecord(withBattery), values, buffer, length);
}

bool ParsePowerRecord(CParameterAccess& values, bool withBattery, std::span<const uint8_t> answer,
                      uint32_t& length) {
    return ParseFieldBlock(PowerRecord(withBattery), values, answer, length);
}

bool BuildTamperRecord(const CParameterAccess& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    return BuildFieldBlock(kTamperRecord, values, buffer, length);
}

bool ParseTamperRecord(CParameterAccess& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    return ParseFieldBlock(kTamperRecord, values, answer, length);
}

bool BuildOutputRecord(const CParameterAccess& values, const OutputRecordFormat& format,
                       std::span<uint8_t> buffer, uint32_t& length) {
    if (!PrepareBlock(buffer, kOutputRecordSize)) {
        return false;
    }
    // The marker is set by hand because this record has no field layout.
    buffer[0] = BlockCodecs::kBlockMarker;
    for (int k = 0; k < format.outputs; ++k) {
        std::span<uint8_t> entry = buffer.subspan(OutputOffset(k), kOutputEntrySize);
        int id = kFirstOutput + k;
        // Duration 0 gives mode 1, 10 tenths and permanent byte 1; duration 30 gives mode 2, 300
        // tenths and byte 0.
        int duration = GetListItemInt(values, id, 2);
        bool permanent = duration == 0;
        uint32_t mode = permanent ? kPermanentMode : kTimedMode;
        entry[kStrategyAt] = static_cast<uint8_t>(GetListItemInt(values, id, 1));
        PutLe(entry.subspan(kModeAt, 4), mode);
        PutLe(entry.subspan(kModeCopyAt, 4), mode);
        PutLe(entry.subspan(kTenthsAt, 4),
              permanent ? kPermanentTenths : static_cast<uint32_t>(duration) * 10);
        entry[kPermanentAt] = permanent ? 1 : 0;
        entry[kInversionAt] =
            format.withInversion ? static_cast<uint8_t>(GetListItemInt(values, id, 3)) : 0;
        // Piece 0 goes last in the entry, at byte 15, while piece 1 opens it at byte 0.
        entry[kLineCheckAt] = static_cast<uint8_t>(GetListItemInt(values, id, 0));
    }
    length = kOutputRecordSize;
    return true;
}

bool ParseOutputRecord(CParameterAccess& values, const OutputRecordFormat& format,
                       std::span<const uint8_t> answer, uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kOutputRecordSize);
    for (int k = 0; k < format.outputs; ++k) {
        std::span<const uint8_t> entry =
            std::span<const uint8_t>(block).subspan(OutputOffset(k), kOutputEntrySize);
        int id = kFirstOutput + k;
        // Outputs with the inversion column are padded to the longer piece count, so piece 3
        // exists before it is set.
        PadListItems(values, id, format.withInversion ? kOutputPiecesWithInversion : kOutputPieces);
        SetListItemInt(values, id, 0, entry[kLineCheckAt]);
        SetListItemInt(values, id, 1, entry[kStrategyAt]);
        if (format.withInversion) {
            SetListItemInt(values, id, 3, entry[kInversionAt]);
        }
        // The two mode copies are ANDed: 1 and 1 give 1, which means permanent, while 2 and 2 give
        // 2 and 1 and 2 give 0, both read as timed. Byte 13 is not consulted.
        uint32_t mode = GetLe(entry.subspan(kModeCopyAt, 4)) & GetLe(entry.subspan(kModeAt, 4));
        bool permanent = mode == kPermanentMode;
        // Timed durations come back as whole seconds: 300 tenths give 30, and 15 tenths give 1.
        SetListItemInt(values, id, 2, permanent ? 0 : GetLe(entry.subspan(kTenthsAt, 4)) / 10);
    }
    // The length is the record size even when the answer was shorter.
    length = kOutputRecordSize;
    return true;
}

}  // namespace panel
