#include "codecs/FramedPanelBlocks.h"

#include <array>
#include <vector>

#include "codecs/BlockFields.h"
#include "codecs/ListValue.h"
#include "codecs/PanelBlocks.h"
#include "codecs/PanelIds.h"

namespace panel {

using namespace pkp;

namespace {

constexpr std::array kLoopHeaderFields = {
    MarkerField(),
    ByteField(1, kFirstLoopNumber),
    WordField(2, kEventDelay),
    ByteField(4, kDelayedAlarm),
};
constexpr size_t kFirstLoopOffset = 16;

constexpr std::array kPowerFields = {MarkerField(), ByteField(8, kMainsCheck),
                                     ByteField(24, kBatteryCheck)};
constexpr std::array kPowerFieldsWithoutBattery = {MarkerField(), ByteField(8, kMainsCheck)};

constexpr std::array kTamperFields = {MarkerField(), ByteField(1, kTamperControl)};
constexpr FieldBlock kTamperRecord = {kTamperRecordSize, kTamperFields};

FieldBlock PowerRecord(bool withBattery) {
    if (withBattery) {
        return {kPowerRecordSize, kPowerFields};
    }
    return {kPowerRecordSize, kPowerFieldsWithoutBattery};
}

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

}  // namespace

bool BuildLoopRecord(const IParameterValues& values, int loops, std::span<uint8_t> buffer,
                     uint32_t& length) {
    if (!PrepareBlock(buffer, kLoopRecordSize)) {
        return false;
    }
    WriteFields(kLoopHeaderFields, values, buffer);
    WriteLoopPieces(values, loops, buffer, kFirstLoopOffset);
    length = kLoopRecordSize;
    return true;
}

bool ParseLoopRecord(IParameterValues& values, int loops, std::span<const uint8_t> answer,
                     uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kLoopRecordSize);
    ReadLoopPieces(values, loops, block, kFirstLoopOffset);
    ReadFields(kLoopHeaderFields, values, block);
    length = kLoopRecordSize;
    return true;
}

bool BuildPowerRecord(const IParameterValues& values, bool withBattery, std::span<uint8_t> buffer,
                      uint32_t& length) {
    return BuildFieldBlock(PowerRecord(withBattery), values, buffer, length);
}

bool ParsePowerRecord(IParameterValues& values, bool withBattery, std::span<const uint8_t> answer,
                      uint32_t& length) {
    return ParseFieldBlock(PowerRecord(withBattery), values, answer, length);
}

bool BuildTamperRecord(const IParameterValues& values, std::span<uint8_t> buffer,
                       uint32_t& length) {
    return BuildFieldBlock(kTamperRecord, values, buffer, length);
}

bool ParseTamperRecord(IParameterValues& values, std::span<const uint8_t> answer,
                       uint32_t& length) {
    return ParseFieldBlock(kTamperRecord, values, answer, length);
}

bool BuildOutputRecord(const IParameterValues& values, const OutputRecordFormat& format,
                       std::span<uint8_t> buffer, uint32_t& length) {
    if (!PrepareBlock(buffer, kOutputRecordSize)) {
        return false;
    }
    buffer[0] = kFrameMarker;
    for (int k = 0; k < format.outputs; ++k) {
        std::span<uint8_t> entry = buffer.subspan(
            kFirstOutputOffset + kOutputEntrySize * static_cast<size_t>(k), kOutputEntrySize);
        int id = kFirstOutput + k;
        int duration = GetListItemInt(values, id, 2);
        bool permanent = duration == 0;
        uint32_t mode = permanent ? kPermanentMode : kTimedMode;
        entry[kStrategyAt] = static_cast<uint8_t>(GetListItemInt(values, id, 1));
        PutLE(entry, kModeAt, 4, mode);
        PutLE(entry, kModeCopyAt, 4, mode);
        PutLE(entry, kTenthsAt, 4,
              permanent ? kPermanentTenths : static_cast<uint32_t>(duration) * 10);
        entry[kPermanentAt] = permanent ? 1 : 0;
        entry[kInversionAt] =
            format.withInversion ? static_cast<uint8_t>(GetListItemInt(values, id, 3)) : 0;
        entry[kLineCheckAt] = static_cast<uint8_t>(GetListItemInt(values, id, 0));
    }
    length = kOutputRecordSize;
    return true;
}

bool ParseOutputRecord(IParameterValues& values, const OutputRecordFormat& format,
                       std::span<const uint8_t> answer, uint32_t& length) {
    std::vector<uint8_t> block = CopyAnswer(answer, kOutputRecordSize);
    for (int k = 0; k < format.outputs; ++k) {
        std::span<const uint8_t> entry = std::span<const uint8_t>(block).subspan(
            kFirstOutputOffset + kOutputEntrySize * static_cast<size_t>(k), kOutputEntrySize);
        int id = kFirstOutput + k;
        PadListItems(values, id, format.withInversion ? kOutputPiecesWithInversion : kOutputPieces);
        SetListItemInt(values, id, 0, entry[kLineCheckAt]);
        SetListItemInt(values, id, 1, entry[kStrategyAt]);
        if (format.withInversion) {
            SetListItemInt(values, id, 3, entry[kInversionAt]);
        }
        bool permanent = (GetLE(entry, kModeCopyAt, 4) & GetLE(entry, kModeAt, 4)) == 1;
        SetListItemInt(values, id, 2, permanent ? 0 : GetLE(entry, kTenthsAt, 4) / 10);
    }
    length = kOutputRecordSize;
    return true;
}

}  // namespace panel
