#include "codecs/PanelBlocks.h"

#include <array>
#include <vector>

#include "codecs/BlockFields.h"
#include "codecs/ListValue.h"
#include "codecs/PanelIds.h"

namespace panel {

using namespace pkp;

namespace {

constexpr size_t kLoopBlockHeader = 3;
constexpr size_t kOutputBlockEntry = 4;

constexpr std::array kLoopHeaderFields = {
    WordField(0, kEventDelay),
    ByteField(2, kFirstLoopNumber),
};

BlockField DelayedAlarmField(const LoopBlockFormat& format) {
    auto offset = static_cast<uint16_t>(kLoopBlockHeader + 2 * format.loops);
    return format.delayedAlarm == DelayedAlarmByte::Negated ? NegatedField(offset, kDelayedAlarm)
                                                            : ByteField(offset, kDelayedAlarm);
}

constexpr std::array kThreeCheckFields = {
    ByteField(0, kMainsCheck),
    ByteField(1, kBatteryCheck),
    ByteField(2, kBatteryVoltageCheck),
};
constexpr std::array kMainsAndVoltageFields = {
    ByteField(0, kMainsCheck),
    ConstantField(1, 0),
    ByteField(2, kBatteryCheck),
};
constexpr size_t kPowerBlockSize = 3;

FieldBlock PowerBlock(PowerLayout layout) {
    if (layout == PowerLayout::ThreeChecks) {
        return {kPowerBlockSize, kThreeCheckFields};
    }
    return {kPowerBlockSize, kMainsAndVoltageFields};
}

constexpr std::array kTamperFields = {ByteField(0, kTamperControl)};
constexpr FieldBlock kTamperBlock = {1, kTamperFields};

constexpr std::array kRelayFields = {
    ByteField(0, kRelayTactic),
    NegatedField(1, kRelayInversion),
};
constexpr FieldBlock kRelayBlock = {4, kRelayFields};

}  // namespace

void WriteLoopPieces(const IParameterValues& values, int loops, std::span<uint8_t> block,
                     size_t offset) {
    for (int i = 0; i < loops; ++i) {
        size_t at = offset + 2 * static_cast<size_t>(i);
        block[at] = static_cast<uint8_t>(GetListItemInt(values, kFirstLoop + i, 0));
        block[at + 1] = static_cast<uint8_t>(GetListItemInt(values, kFirstLoop + i, 1));
    }
}

void ReadLoopPieces(IParameterValues& values, int loops, std::span<const uint8_t> block,
                    size_t offset) {
    for (int i = 0; i < loops; ++i) {
        size_t at = offset + 2 * static_cast<size_t>(i);
        int id = kFirstLoop + i;
        PadListItems(values, id, kLoopPieces);
        SetListItemText(values, id, 0, std::to_string(block[at]));
        SetListItemText(values, id, 1, std::to_string(block[at + 1]));
    }
}

size_t LoopBlockSize(const LoopBlockFormat& format) {
    size_t size = kLoopBlockHeader + 2 * static_cast<size_t>(format.loops);
    return format.delayedAlarm == DelayedAlarmByte::Absent ? size : size + 1;
}

bool BuildLoopBlock(const IParameterValues& values, const LoopBlockFormat& format,
                    std::span<uint8_t> buffer, uint32_t& length) {
    size_t size = LoopBlockSize(format);
    if (!PrepareBlock(buffer, size)) {
        return false;
    }
    WriteFields(kLoopHeaderFields, values, buffer);
    WriteLoopPieces(values, format.loops, buffer, kLoopBlockHeader);
    if (format.delayedAlarm != DelayedAlarmByte::Absent) {
        WriteFields(std::array{DelayedAlarmField(format)}, values, buffer);
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool ParseLoopBlock(IParameterValues& values, const LoopBlockFormat& format,
                    std::span<const uint8_t> answer, uint32_t& length) {
    size_t size = LoopBlockSize(format);
    std::vector<uint8_t> block = CopyAnswer(answer, size);
    ReadFields(kLoopHeaderFields, values, block);
    ReadLoopPieces(values, format.loops, block, kLoopBlockHeader);
    if (format.delayedAlarm != DelayedAlarmByte::Absent) {
        ReadFields(std::array{DelayedAlarmField(format)}, values, block);
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool BuildPowerBlock(const IParameterValues& values, PowerLayout layout, std::span<uint8_t> buffer,
                     uint32_t& length) {
    return BuildFieldBlock(PowerBlock(layout), values, buffer, length);
}

bool ParsePowerBlock(IParameterValues& values, PowerLayout layout, std::span<const uint8_t> answer,
                     uint32_t& length) {
    return ParseFieldBlock(PowerBlock(layout), values, answer, length);
}

bool BuildTamperBlock(const IParameterValues& values, std::span<uint8_t> buffer, uint32_t& length) {
    return BuildFieldBlock(kTamperBlock, values, buffer, length);
}

bool ParseTamperBlock(IParameterValues& values, std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(kTamperBlock, values, answer, length);
}

bool BuildOutputBlock(const IParameterValues& values, const OutputBlockFormat& format,
                      std::span<uint8_t> buffer, uint32_t& length) {
    size_t size = kOutputBlockEntry * static_cast<size_t>(format.outputs);
    if (!PrepareBlock(buffer, size)) {
        return false;
    }
    for (int k = 0; k < format.outputs; ++k) {
        size_t offset = kOutputBlockEntry * static_cast<size_t>(k);
        int id = kFirstOutput + k;
        buffer[offset] = static_cast<uint8_t>(GetListItemInt(values, id, 0));
        buffer[offset + 1] = static_cast<uint8_t>(GetListItemInt(values, id, 1));
        PutLE(buffer, offset + 2, 2, static_cast<uint32_t>(GetListItemInt(values, id, 2)));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool ParseOutputBlock(IParameterValues& values, const OutputBlockFormat& format,
                      std::span<const uint8_t> answer, uint32_t& length) {
    size_t size = kOutputBlockEntry * static_cast<size_t>(format.outputs);
    std::vector<uint8_t> block = CopyAnswer(answer, size);
    for (int k = 0; k < format.outputs; ++k) {
        size_t offset = kOutputBlockEntry * static_cast<size_t>(k);
        int id = kFirstOutput + k;
        PadListItems(values, id, format.pieces);
        SetListItemInt(values, id, 0, block[offset]);
        SetListItemInt(values, id, 1, block[offset + 1]);
        SetListItemInt(values, id, 2, GetLE(block, offset + 2, 2));
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool BuildRelayBlock(const IParameterValues& values, std::span<uint8_t> buffer, uint32_t& length) {
    return BuildFieldBlock(kRelayBlock, values, buffer, length);
}

bool ParseRelayBlock(IParameterValues& values, std::span<const uint8_t> answer, uint32_t& length) {
    return ParseFieldBlock(kRelayBlock, values, answer, length);
}

}  // namespace panel
