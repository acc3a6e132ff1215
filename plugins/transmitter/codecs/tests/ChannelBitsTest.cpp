// The channel byte of every block that has one sets or clears its bit of parameter 257 and
// reports the write code of that block, in both command sets and the PV series.
#include <gtest/gtest.h>

#include <vector>

#include "common/codecs/ChannelBits.h"
#include "common/codecs/tests/ParameterMap.h"
#include "transmitter/codecs/TransmitterBlocks.h"

using namespace BlockCodecs;
using namespace SpiCodecs;

namespace {

// One channel block: its layout, its bit in parameter 257 and the write code its answer must
// report.
struct ChannelCase {
    const char* name;
    BlockLayout layout;
    int bit;
    int writeCode;
};

// The Ethernet and PSTN-line layouts appear twice, at the transmitters' bits 4 and 5 and at the
// extension module's bits 0 and 1; transit 161 and voice 151 share bit 3.
std::vector<ChannelCase> ChannelCases() {
    return {
        {"tcpip145", GetLayout(TcpIpBlock::k145), 0, 145},
        {"tcpip145pv", GetLayout(TcpIpBlock::k145Pv), 0, 145},
        {"data149", GetLayout(DataBlock::k149), 1, 149},
        {"data149pv", GetLayout(DataBlock::k149Pv), 1, 149},
        {"sms147", GetLayout(SmsBlock::k147), 2, 147},
        {"voice151", GetLayout(VoiceBlock::k151), 3, 151},
        {"ethernet153", GetEthernetLayout(kEthernetChannelBit), 4, 153},
        {"pstn155", GetPstnLineLayout(kPstnLineChannelBit), 5, 155},
        {"ethernet153module", GetEthernetLayout(0), 0, 153},
        {"pstn155module", GetPstnLineLayout(1), 1, 155},
        {"transit161", GetTransitLayout(), 3, 161},
        {"tcpip15", GetLayout(TcpIpBlock::k15), 0, 15},
        {"tcpip15cdma", GetLayout(TcpIpBlock::k15WithoutSuppression), 0, 15},
        {"tcpip15lmr", GetLayout(TcpIpBlock::k15Lmr), 0, 15},
        {"data17", GetLayout(DataBlock::k17), 1, 17},
        {"sms19", GetLayout(SmsBlock::k19), 2, 19},
        {"dtmfgsm21", GetDtmfGsmLayout(), 4, 21},
        {"dtmfpstn23", GetDtmfPstnLayout(), 5, 23},
        {"voice37", GetLayout(VoiceBlock::k37), 3, 37},
    };
}

class ChannelBitTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelBitTest, AnswerSetsOrClearsTheBitAndReportsTheWriteCode) {
    const ChannelCase& c = GetParam();
    // The channel byte follows the marker at byte 1 when there is one, and is byte 0 otherwise.
    const int offset = c.layout.marker ? 1 : 0;
    ASSERT_EQ(c.layout.channelOffset, offset);
    const int32_t bit = 1 << c.bit;
    struct Step {
        uint8_t channelByte;
        int32_t before;
        int32_t after;
    };
    // Other bits stay as they were; any non-zero byte sets the bit.
    const Step steps[] = {
        {0x00, 0x3F, 0x3F & ~bit}, {0x01, 0x00, bit},  {0x80, 0x00, bit},
        {0x01, 0x3F, 0x3F},        {0x00, 0x00, 0x00},
    };
    // For bit 2 (value 4) the first step clears 0x3F to 0x3B, the 0x80 step shows that a byte with
    // bit 0 clear still sets the bit, and the last two steps leave 257 unchanged.
    for (const Step& step : steps) {
        CParameterMap params({{kActiveChannelsParameter, std::to_string(step.before)}});
        std::vector<uint8_t> answer(c.layout.size, 0);
        answer[offset] = step.channelByte;
        DecodeBlock(c.layout, params, answer, nullptr);
        EXPECT_EQ(params.values[kActiveChannelsParameter], std::to_string(step.after))
            << "byte " << int(step.channelByte) << " over " << step.before;
        // Each parse sends exactly one notification, pairing 257 with the block's write code
        // rather than the code of the answer.
        ASSERT_EQ(params.notifications.size(), 1u);
        EXPECT_EQ(params.notifications[0], std::make_pair(kActiveChannelsParameter, c.writeCode));
    }
}

TEST_P(ChannelBitTest, BuildCarriesTheBitAsZeroOrOne) {
    const ChannelCase& c = GetParam();
    // No bits, only this bit, all six bits, and all but this bit.
    for (int32_t bits : {0, 1 << c.bit, 0x3F, 0x3F & ~(1 << c.bit)}) {
        CParameterMap params({{kActiveChannelsParameter, std::to_string(bits)}});
        std::vector<uint8_t> block(c.layout.size);
        ASSERT_TRUE(EncodeBlock(c.layout, params, block, nullptr));
        // The built byte is 1 or 0, never the bit's value: for bit 3 it is 0 over 0x37 and 1 over
        // 0x08.
        EXPECT_EQ(block[c.layout.channelOffset], (bits >> c.bit) & 1) << "257 = " << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ChannelBitTest, ::testing::ValuesIn(ChannelCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
