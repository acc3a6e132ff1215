#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "codecs/ParameterValues.h"

namespace panel {

// The blocks of the extension modules "EXT.ETHERNET" (commands 53 and 54) and "EXT.PX"
// (commands 23 and 24). Builders clear the block and fail, writing nothing, when the buffer is
// too small; parsers read a short answer as zeros and never fail.

inline constexpr size_t kEthernetModuleBlockSize = 32;
inline constexpr size_t kPhoneModuleBlockSize = 40;

bool EncodeEthernetModule(const IParameterValues& values, std::span<uint8_t> buffer,
                          uint32_t& length);
bool DecodeEthernetModule(IParameterValues& values, std::span<const uint8_t> answer,
                          uint32_t& length);

bool EncodePhoneModule(const IParameterValues& values, std::span<uint8_t> buffer, uint32_t& length);
bool DecodePhoneModule(IParameterValues& values, std::span<const uint8_t> answer, uint32_t& length);

}  // namespace panel
