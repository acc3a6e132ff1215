#pragma once

#include <cstdint>
#include <span>

#include "common/codecs/BlockLayout.h"
#include "panel/codecs/ParameterValues.h"

namespace panel {

// A block made of number and text fields only, described as a field table: the common block
// engine with the result convention of these codecs.
bool BuildFieldBlock(const BlockCodecs::BlockLayout& layout, const CParameterAccess& values,
                     std::span<uint8_t> buffer, uint32_t& length);
bool ParseFieldBlock(const BlockCodecs::BlockLayout& layout, CParameterAccess& values,
                     std::span<const uint8_t> answer, uint32_t& length);

// The blocks of the control panels with command codes 1 to 10 and 73/74. Builders take the
// parameters into a zeroed block and fail, writing nothing, when the buffer is too small;
// parsers read the answer as a block of full size (a short answer reads as zeros) and never
// fail. Both set the length to the block's size.

// The last byte of the loop block.
enum class DelayedAlarmByte {
    Negated,  // 1 when parameter 770 is 0, else 0
    Plain,    // parameter 770 as it is
    Absent,   // no such byte
};

struct LoopBlockFormat {
    int loops;  // 8 or 4
    DelayedAlarmByte delayedAlarm;
};
size_t LoopBlockSize(const LoopBlockFormat& format);

// Commands 1 and 2: delay, first loop number, pieces 0 and 1 of every loop, delayed alarm.
bool BuildLoopBlock(const CParameterAccess& values, const LoopBlockFormat& format,
                    std::span<uint8_t> buffer, uint32_t& length);
bool ParseLoopBlock(CParameterAccess& values, const LoopBlockFormat& format,
                    std::span<const uint8_t> answer, uint32_t& length);

// Pieces 0 and 1 of loops 0 to loops - 1 as byte pairs from `offset` on, in the blocks of both
// command sets. Reading pads every loop value to its four pieces first.
void WriteLoopPieces(const CParameterAccess& values, int loops, std::span<uint8_t> block,
                     size_t offset);
void ReadLoopPieces(CParameterAccess& values, int loops, std::span<const uint8_t> block,
                    size_t offset);

enum class PowerLayout {
    ThreeChecks,      // 513, 514, 515
    MainsAndVoltage,  // 513, a zero byte, 514
};
// Commands 3 and 4, 3 bytes.
bool BuildPowerBlock(const CParameterAccess& values, PowerLayout layout, std::span<uint8_t> buffer,
                     uint32_t& length);
bool ParsePowerBlock(CParameterAccess& values, PowerLayout layout, std::span<const uint8_t> answer,
                     uint32_t& length);

// Commands 9 and 10, 1 byte.
bool BuildTamperBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
bool ParseTamperBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

struct OutputBlockFormat {
    int outputs;  // 4 bytes each
    int pieces;   // the full piece count of an output value on this model
};
// Commands 7 and 8: line check, strategy and duration of every output.
bool BuildOutputBlock(const CParameterAccess& values, const OutputBlockFormat& format,
                      std::span<uint8_t> buffer, uint32_t& length);
bool ParseOutputBlock(CParameterAccess& values, const OutputBlockFormat& format,
                      std::span<const uint8_t> answer, uint32_t& length);

// Commands 73 and 74, 4 bytes: the relay tactic and the negated relay inversion.
bool BuildRelayBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
bool ParseRelayBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

}  // namespace panel
