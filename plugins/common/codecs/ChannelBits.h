#pragma once

#include <array>
#include <cstdint>

#include "common/codecs/ParameterAccess.h"

// Parameter 257 ("Активные каналы") holds the notification channels that are switched on, as
// the decimal text of a bit set; each channel block carries its bit in a channel byte.
namespace BlockCodecs {

inline constexpr int kActiveChannelsParameter = 257;

// The write code of the block that carries each channel bit 0 to 5 in a family of devices; -1
// for a bit that no block of the family carries. Switching a bit on the notification page, or
// reading a block, reports the write code so that the block is written next.
struct ChannelWriteCodes {
    std::array<int32_t, 6> codes;

    // -1 for a bit outside 0 to 5.
    int32_t Of(int bit) const;
};
// Command set 141 to 156: TCP/IP, DATA, SMS, VOICE, Ethernet, PSTN line, whether or not the model
// has the last two blocks.
inline constexpr ChannelWriteCodes kCommandSet141Channels{{145, 149, 147, 151, 153, 155}};
// Command set 13 to 38: TCP/IP, DATA, SMS, VOICE, DTMF over GSM, DTMF over the PSTN line.
inline constexpr ChannelWriteCodes kCommandSet13Channels{{15, 17, 19, 37, 21, 23}};
// The PV series: TCP/IP, DATA, SMS and (PV-02) the transit connection.
inline constexpr ChannelWriteCodes kPv02Channels{{145, 149, 147, 161, -1, -1}};
inline constexpr ChannelWriteCodes kPv01Channels{{15, 17, 19, -1, -1, -1}};
// "EXT.LN.01": the Ethernet and PSTN-line blocks carry bits 0 and 1.
inline constexpr ChannelWriteCodes kLanModuleChannels{{153, 155, -1, -1, -1, -1}};

// True when bit `bit` (0 to 31) of parameter 257 is set.
bool IsChannelEnabled(const CParameterAccess& params, int bit);
// Sets or clears the bit in parameter 257. With `notify`, reports 257 as changed with
// `writeCode`, the write command of the block that carries the bit.
void SetChannelBit(CParameterAccess& params, int bit, bool on, bool notify, int writeCode);

}  // namespace BlockCodecs
