// Parameter 257 as a bit set: a bit is set or cleared alone, and reported only when asked.
#include <gtest/gtest.h>

#include "common/codecs/ChannelBits.h"
#include "common/codecs/tests/ParameterMap.h"

using namespace BlockCodecs;

namespace {

TEST(SetChannelBitTest, NotifiesOnlyWhenAsked) {
    CParameterMap params({{kActiveChannelsParameter, ""}});
    SetChannelBit(params, 4, true, false, 153);
    EXPECT_EQ(params.values[kActiveChannelsParameter], "16");
    EXPECT_TRUE(params.notifications.empty());
    SetChannelBit(params, 4, false, true, 153);
    EXPECT_EQ(params.values[kActiveChannelsParameter], "0");
    EXPECT_EQ(params.notifications.size(), 1u);
    EXPECT_TRUE(IsChannelEnabled(CParameterMap({{kActiveChannelsParameter, "9"}}), 3));
    EXPECT_FALSE(IsChannelEnabled(CParameterMap({{kActiveChannelsParameter, "9"}}), 2));
}

}  // namespace
