#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "panel/codecs/ParameterValues.h"

namespace panel {

// The blocks of the extension modules. Builders clear the block and fail, writing nothing, when
// the buffer is too small; parsers read a short answer as zeros and never fail.
//
// "EXT.LN.01" exchanges the transmitters' Ethernet block (commands 153 and 154) and PSTN-line
// block (155 and 156) of the transmitter codecs, with its own channel bits of parameter 257.
inline constexpr int kLanModuleEthernetBit = 0;
inline constexpr int kLanModulePstnLineBit = 1;
bool EncodeLanModuleEthernet(const CParameterAccess& values, std::span<uint8_t> buffer,
                             uint32_t& length);
bool DecodeLanModuleEthernet(CParameterAccess& values, std::span<const uint8_t> answer,
                             uint32_t& length);
bool EncodeLanModulePstnLine(const CParameterAccess& values, std::span<uint8_t> buffer,
                             uint32_t& length);
bool DecodeLanModulePstnLine(CParameterAccess& values, std::span<const uint8_t> answer,
                             uint32_t& length);

inline constexpr size_t kEthernetModuleBlockSize = 32;
inline constexpr size_t kPhoneModuleBlockSize = 40;
inline constexpr size_t kRirovidModuleBlockSize = 1024;

// "EXT.ETHERNET", commands 53 and 54: deliver events, test period, own address, mask, gateway,
// two receiver addresses and a port range.
bool EncodeEthernetModule(const CParameterAccess& values, std::span<uint8_t> buffer,
                          uint32_t& length);
bool DecodeEthernetModule(CParameterAccess& values, std::span<const uint8_t> answer,
                          uint32_t& length);

// "EXT.PX", commands 23 and 24: deliver events, speed, object number, two telephone numbers.
bool EncodePhoneModule(const CParameterAccess& values, std::span<uint8_t> buffer, uint32_t& length);
bool DecodePhoneModule(CParameterAccess& values, std::span<const uint8_t> answer, uint32_t& length);

// "EXT.VR.01", commands 157 and 158: 0xAA, the protocol number 11 ("Стрелец") and the radio
// system's partition tables of parameters 5633 and 5634 as the transmitters' interface block
// carries them.
bool EncodeRirovidModule(const CParameterAccess& values, std::span<uint8_t> buffer,
                         uint32_t& length);
bool DecodeRirovidModule(CParameterAccess& values, std::span<const uint8_t> answer,
                         uint32_t& length);

}  // namespace panel
