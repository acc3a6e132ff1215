#pragma once

#include <cstdint>
#include <span>

#include "panel/codecs/ParameterValues.h"

namespace panel {

// The control-panel records of commands 131 to 138, which open with 0xAA. Builders clear the
// record and fail, writing nothing, when the buffer is too small; parsers ignore byte 0, read a
// short answer as zeros and never fail. Both set the length to the record's size.

inline constexpr size_t kLoopRecordSize = 64;
inline constexpr size_t kPowerRecordSize = 64;
inline constexpr size_t kTamperRecordSize = 16;
inline constexpr size_t kOutputRecordSize = 208;

// Commands 135 and 136: first loop number, delay, delayed alarm (not negated), loop pieces.
bool BuildLoopRecord(const CParameterAccess& values, int loops, std::span<uint8_t> buffer,
                     uint32_t& length);
bool ParseLoopRecord(CParameterAccess& values, int loops, std::span<const uint8_t> answer,
                     uint32_t& length);

// Commands 133 and 134: mains check at byte 8 and, `withBattery`, the battery check at byte 24.
bool BuildPowerRecord(const CParameterAccess& values, bool withBattery, std::span<uint8_t> buffer,
                      uint32_t& length);
bool ParsePowerRecord(CParameterAccess& values, bool withBattery, std::span<const uint8_t> answer,
                      uint32_t& length);

// Commands 137 and 138: tamper control at byte 1.
bool BuildTamperRecord(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
bool ParseTamperRecord(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

struct OutputRecordFormat {
    int outputs;
    bool withInversion;  // piece 3 travels at offset 14; else 0 is sent and nothing is read
};
// Commands 131 and 132: 24 bytes per output from byte 16; the duration travels as a mode and a
// time in tenths of a second.
bool BuildOutputRecord(const CParameterAccess& values, const OutputRecordFormat& format,
                       std::span<uint8_t> buffer, uint32_t& length);
bool ParseOutputRecord(CParameterAccess& values, const OutputRecordFormat& format,
                       std::span<const uint8_t> answer, uint32_t& length);

}  // namespace panel
