// Answers of any length are parsed within the block: short and empty answers read as zeros,
// over-long answers are cut, and a text field filled to its last byte ends at the field.
// Every answer lies in a buffer of exactly its size, so the sanitizer catches a read past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/codecs/RadioTables.h"
#include "common/codecs/tests/ParameterMap.h"
#include "transmitter/codecs/TransmitterBlocks.h"

using namespace BlockCodecs;
using namespace SpiCodecs;

namespace {

// One parameterized case: the layout and the name that becomes the test name suffix.
struct LayoutCase {
    const char* name;
    BlockLayout layout;
};

// Every layout the transmitter codecs define, with the Ethernet and PSTN-line layouts at the
// transmitters' own channel bits; the password blocks have no layout, so they are not here.
std::vector<LayoutCase> AllLayouts() {
    return {
        {"sim143", GetLayout(SimBlock::k143)},
        {"sim25", GetLayout(SimBlock::k25)},
        {"sim25pv", GetLayout(SimBlock::k25Pv)},
        {"tcpip145", GetLayout(TcpIpBlock::k145)},
        {"tcpip145pv", GetLayout(TcpIpBlock::k145Pv)},
        {"tcpip15", GetLayout(TcpIpBlock::k15)},
        {"tcpip15cdma", GetLayout(TcpIpBlock::k15WithoutSuppression)},
        {"tcpip15lmr", GetLayout(TcpIpBlock::k15Lmr)},
        {"sms147", GetLayout(SmsBlock::k147)},
        {"sms19", GetLayout(SmsBlock::k19)},
        {"data149", GetLayout(DataBlock::k149)},
        {"data149pv", GetLayout(DataBlock::k149Pv)},
        {"data149noprotocol", GetLayout(DataBlock::k149WithoutProtocol)},
        {"data17", GetLayout(DataBlock::k17)},
        {"voice151", GetLayout(VoiceBlock::k151)},
        {"voice37", GetLayout(VoiceBlock::k37)},
        {"dtmfgsm21", GetDtmfGsmLayout()},
        {"dtmfpstn23", GetDtmfPstnLayout()},
        {"ethernet153", GetEthernetLayout(kEthernetChannelBit)},
        {"pstn155", GetPstnLineLayout(kPstnLineChannelBit)},
        {"interface157", GetInterfaceLayout()},
        {"pvinterface55", GetPvInterfaceLayout()},
        {"connectiontimes57", GetConnectionTimesLayout()},
        {"transit161", GetTransitLayout()},
    };
}

// Every parameter a layout names, with a value that parsing must overwrite.
CParameterMap TableFor(const BlockLayout& layout) {
    // Parameter 257 starts at 0 so the channel byte has a known number to change.
    CParameterMap params({{257, "0"}});
    for (const Field& field : layout.fields) {
        params.values[field.parameter] = "stale";
    }
    // The three radio-table parameters are seeded as well, so a parse that reaches the tables
    // overwrites a known value.
    for (int id : {kAstraTableParameter, kStreletsLocalParameter, kStreletsGlobalParameter}) {
        params.values[id] = "stale";
    }
    return params;
}

// A block-sized answer of non-zero bytes whose radio protocol byte names the "Стрелец" tables.
std::vector<uint8_t> FilledAnswer(size_t size) {
    std::vector<uint8_t> answer(size);
    // Letters A to Z repeat, so apart from byte 1 no byte is zero and a text field finds no
    // terminator inside the block.
    for (size_t i = 0; i < size; ++i) {
        answer[i] = static_cast<uint8_t>('A' + i % 26);
    }
    // The guard keeps the write inside a buffer of fewer than two bytes.
    if (size > 1) {
        answer[1] = kRadioProtocolStrelets;
    }
    return answer;
}

// Parses `length` bytes held in a heap buffer of exactly that size.
CParameterMap ParseExact(const BlockLayout& layout, const std::vector<uint8_t>& bytes,
                         size_t length, uint32_t& reported) {
    CParameterMap params = TableFor(layout);
    // A zero length gives a null pointer, so the empty case passes an empty span with no buffer
    // behind it.
    std::unique_ptr<uint8_t[]> exact(length != 0 ? new uint8_t[length] : nullptr);
    std::copy_n(bytes.begin(), length, exact.get());
    DecodeBlock(layout, params, std::span<const uint8_t>(exact.get(), length), &reported);
    return params;
}

class AnswerBoundsTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnswerBoundsTest, ShortAndEmptyAnswersReadAsZeroPadded) {
    const BlockLayout& layout = GetParam().layout;
    std::vector<uint8_t> full = FilledAnswer(layout.size);
    const size_t size = layout.size;
    // Lengths 0, 1, half and one short of the block; for a 16-byte block that is 0, 1, 8 and 15.
    for (size_t length : {size_t{0}, size_t{1}, size / 2, size - 1}) {
        // The reference answer is the same prefix followed by zeros up to the block size.
        std::vector<uint8_t> padded(layout.size, 0);
        std::copy_n(full.begin(), length, padded.begin());
        uint32_t reported = 0;
        CParameterMap fromShort = ParseExact(layout, full, length, reported);
        // The reported length is the block size, not the number of bytes received.
        EXPECT_EQ(reported, layout.size) << "answer of " << length << " bytes";
        uint32_t unused = 0;
        CParameterMap fromPadded = ParseExact(layout, padded, padded.size(), unused);
        // Cut and zero-padded answers must give identical tables, so missing bytes read as zeros.
        EXPECT_EQ(fromShort.values, fromPadded.values) << "answer of " << length << " bytes";
        EXPECT_TRUE(fromShort.unknownWrites.empty());
    }
}

TEST_P(AnswerBoundsTest, OverLongAnswersAreCutToTheBlock) {
    const BlockLayout& layout = GetParam().layout;
    // Fifty bytes past the block, continuing the letter pattern.
    std::vector<uint8_t> longAnswer = FilledAnswer(layout.size + 50);
    uint32_t reported = 0;
    CParameterMap fromLong = ParseExact(layout, longAnswer, longAnswer.size(), reported);
    EXPECT_EQ(reported, layout.size);
    uint32_t unused = 0;
    // The reference parses only the first layout.size bytes of the same answer, so bytes beyond
    // the block must change nothing.
    CParameterMap fromExact = ParseExact(layout, longAnswer, layout.size, unused);
    EXPECT_EQ(fromLong.values, fromExact.values);
}

TEST_P(AnswerBoundsTest, FilledTextFieldsEndAtTheirWidth) {
    const BlockLayout& layout = GetParam().layout;
    std::vector<uint8_t> answer = FilledAnswer(layout.size);
    uint32_t reported = 0;
    CParameterMap params = ParseExact(layout, answer, answer.size(), reported);
    for (const Field& field : layout.fields) {
        if (field.kind != FieldKind::kText && field.kind != FieldKind::kPin) {
            continue;
        }
        // With no zero inside the field, the value must be all of its width bytes, neither cut
        // short nor running into the next field.
        std::string expected(answer.begin() + field.offset,
                             answer.begin() + field.offset + field.width);
        EXPECT_EQ(params.values[field.parameter], expected) << "parameter " << field.parameter;
    }
}

// Each case is named after its LayoutCase name, as in
// Blocks/AnswerBoundsTest.ShortAndEmptyAnswersReadAsZeroPadded/sim143.
INSTANTIATE_TEST_SUITE_P(Blocks, AnswerBoundsTest, ::testing::ValuesIn(AllLayouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// The first port 515 is 4000; byte 141 carries last minus first when that is 1 to 10 and 0
// otherwise, and then 516 reads back as the first port. For 4011 the difference 11 is over the
// limit, so the byte is 0 and 516 reads back 4000.
TEST(PortCountTest, SendsTheCountOnlyForRangesOfTwoToElevenPorts) {
    struct Case {
        const char* last;
        uint8_t count;
        const char* readBack;
    };
    const Case cases[] = {
        {"4001", 1, "4001"}, {"4010", 10, "4010"}, {"4011", 0, "4000"},
        {"4000", 0, "4000"}, {"3999", 0, "4000"},  {"", 0, "4000"},
    };
    const BlockLayout& layout = GetLayout(TcpIpBlock::k15);
    for (const Case& c : cases) {
        CParameterMap params({{515, "4000"}, {516, c.last}});
        std::vector<uint8_t> block(layout.size);
        ASSERT_TRUE(EncodeBlock(layout, params, block, nullptr));
        // Byte 11 is the low byte of 4000 = 0x0FA0, checking where the first port lands.
        EXPECT_EQ(block[11], 0xA0);
        EXPECT_EQ(block[141], c.count) << "last port " << c.last;
        CParameterMap back({{515, ""}, {516, ""}});
        DecodeBlock(layout, back, block, nullptr);
        EXPECT_EQ(back.values[516], c.readBack) << "last port " << c.last;
    }
}

TEST(VoicePeriodTest, SecondsReadBackAsWholeMinutes) {
    CParameterMap params({{4609, ""}});
    // Channel byte 0 after the marker, then 0x01A9 little-endian; the rest of the block reads as
    // zeros.
    const uint8_t answer[] = {0xAA, 0x00, 0xA9, 0x01};  // 425 seconds
    DecodeBlock(GetLayout(VoiceBlock::k151), params, answer, nullptr);
    // 425 seconds is 7 minutes 5 seconds, shown as 7.
    EXPECT_EQ(params.values[4609], "7");
}

TEST(AddressTest, LmrSendsTheBroadcastTextAsZeroAndOtherModelsAsIs) {
    CParameterMap params({{513, "255.255.255.255"}, {514, "garbage"}});
    std::vector<uint8_t> lmr(143);
    std::vector<uint8_t> r6(143);
    ASSERT_TRUE(EncodeBlock(GetLayout(TcpIpBlock::k15Lmr), params, lmr, nullptr));
    ASSERT_TRUE(EncodeBlock(GetLayout(TcpIpBlock::k15), params, r6, nullptr));
    // Bytes 3 to 10: the LMR layout sends both the broadcast text and a text that does not convert
    // as zeros, while the k15 layout sends 0xFF for both.
    EXPECT_EQ(std::vector<uint8_t>(lmr.begin() + 3, lmr.begin() + 11), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(std::vector<uint8_t>(r6.begin() + 3, r6.begin() + 11), std::vector<uint8_t>(8, 0xFF));
}

TEST(PasswordTest, WritesExactlyTheBlockIntoALargerBuffer) {
    std::vector<uint8_t> buffer(40, 0x5A);
    uint32_t length = 0;
    ASSERT_TRUE(EncodePassword(PasswordBlock::k141, "", buffer, &length));
    EXPECT_EQ(length, 24u);
    EXPECT_EQ(buffer[0], 0xAA);
    // An empty password becomes eight blanks after the marker, then zeros up to byte 23; the 16
    // bytes past the block keep 0x5A.
    EXPECT_EQ(std::count(buffer.begin() + 1, buffer.begin() + 9, ' '), 8);
    EXPECT_EQ(std::count(buffer.begin() + 9, buffer.begin() + 24, 0), 15);
    EXPECT_EQ(std::count(buffer.begin() + 24, buffer.end(), 0x5A), 16);
}

}  // namespace
