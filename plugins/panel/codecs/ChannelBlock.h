#pragma once

#include <cstdint>
#include <span>

#include "panel/codecs/ParameterValues.h"

namespace panel {

// Commands 81 and 82 of the analogue-channel panel, 104 bytes: the general power switch and,
// for each of the four measuring channels, mode, power and events as bytes and the
// coefficients K and B and the two thresholds as single-precision numbers.
inline constexpr size_t kChannelBlockSize = 104;
inline constexpr int kMeasuringChannels = 4;

bool BuildChannelBlock(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
// Every channel value is padded to its seven pieces before the device's values go in.
bool ParseChannelBlock(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

}  // namespace panel
