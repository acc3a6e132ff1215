#pragma once

#include "common/codecs/ParameterAccess.h"

// Parameter 257 ("Активные каналы") holds the notification channels that are switched on, as
// the decimal text of a bit set; each channel block carries its bit in a channel byte.
namespace BlockCodecs {

inline constexpr int kActiveChannelsParameter = 257;

// True when bit `bit` (0 to 31) of parameter 257 is set.
bool IsChannelEnabled(const CParameterAccess& params, int bit);
// Sets or clears the bit in parameter 257. With `notify`, reports 257 as changed with
// `writeCode`, the write command of the block that carries the bit.
void SetChannelBit(CParameterAccess& params, int bit, bool on, bool notify, int writeCode);

}  // namespace BlockCodecs
