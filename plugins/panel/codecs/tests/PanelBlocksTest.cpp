// Edge cases of the control-panel blocks beyond the golden fixtures.
#include <gtest/gtest.h>

#include <vector>

#include "HexBytes.h"
#include "ModelTables.h"
#include "ParameterMap.h"
#include "panel/codecs/ChannelBlock.h"
#include "panel/codecs/FramedPanelBlocks.h"
#include "panel/codecs/PanelBlocks.h"

namespace {

using namespace panel;

// Eight loops, with the delayed-alarm byte stored negated.
constexpr LoopBlockFormat kEightLoops = {8, DelayedAlarmByte::Negated};

TEST(LoopBlock, ParsedPiecesGoIntoTheLoopValue) {
    CParameterMap store(ParameterTableOf("PKP.Irvak.R6"));
    store.Set(260, "0;5;7;;");
    // After three leading bytes, each loop takes two bytes, which become pieces 0 and 1 of its
    // value: 259 for the first loop and 260 for the second.
    std::vector<uint8_t> answer = HexBytes("01 00 00  01 02  01 02  00*12 00");
    uint32_t length = 0;
    ASSERT_TRUE(ParseLoopBlock(store, kEightLoops, answer, length));
    EXPECT_EQ(store.Value(259), "1;2;;;");   // an empty value gets its four pieces
    EXPECT_EQ(store.Value(260), "1;2;7;;");  // pieces 2 and 3 are kept
}

TEST(LoopBlock, ShortAnswerReadsAsZeros) {
    CParameterMap store(ParameterTableOf("PKP.Irvak.R6"));
    store.Set(770, "0");
    store.Set(266, "1;1;;;");
    // Only three bytes arrive: 2C 01 is 300 little-endian for 257, and 05 goes to 258. The length
    // is still 20, made of three leading bytes, two for each of the eight loops and one
    // delayed-alarm byte. Every missing byte reads as 0, so 266, the eighth loop, becomes 0;0.
    std::vector<uint8_t> answer = HexBytes("2C 01 05");
    uint32_t length = 0;
    ASSERT_TRUE(ParseLoopBlock(store, kEightLoops, answer, length));
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(store.Value(257), "300");
    EXPECT_EQ(store.Value(258), "5");
    EXPECT_EQ(store.Value(266), "0;0;;;");
    EXPECT_EQ(store.Value(770), "1");  // a missing byte 0 is the negated "1"
}

TEST(OutputBlock, FiveByteAnswer) {
    CParameterMap store(ParameterTableOf("PKP.Irvak.R6"));
    std::vector<uint8_t> answer = HexBytes("01 03 3C 00 01");
    uint32_t length = 0;
    // Each output takes four bytes, so three outputs make 12. Output 1 gives 1, 3 and 0x3C = 60,
    // output 2 has only its first byte and output 3 has nothing. Values come out with three pieces
    // here, and with four under {3, 4} below.
    ASSERT_TRUE(ParseOutputBlock(store, {3, 3}, answer, length));
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(store.Value(1025), "1;3;60;");
    EXPECT_EQ(store.Value(1026), "1;0;0;");
    EXPECT_EQ(store.Value(1027), "0;0;0;");
}

TEST(OutputBlock, ShortValueIsPaddedSoTheDurationIsKept) {
    CParameterMap store(ParameterTableOf("PKP.DRV.05.02"));
    store.Set(1025, "1;3;");
    store.Set(1026, "");
    std::vector<uint8_t> answer = HexBytes("01 03 3C 00  00 01 00 00  00 02 00 00");
    uint32_t length = 0;
    // The short 1025 is padded to four pieces, so its duration 60 lands in piece 2 instead of
    // being dropped.
    ASSERT_TRUE(ParseOutputBlock(store, {3, 4}, answer, length));
    EXPECT_EQ(store.Value(1025), "1;3;60;;");  // four pieces where the page has "Инверсия"
    EXPECT_EQ(store.Value(1026), "0;1;0;;");
}

TEST(OutputRecord, DurationFromModeAndTenths) {
    struct Case {
        const char* entry;  // the 24 bytes of output 1
        const char* value;
    } cases[] = {
        {"03 01 00 00 00 03 00 00 00 58 02 00 00 00 00 00 00*8", "0;3;0;0;"},  // 1 AND 3 = 1
        {"03 02 00 00 00 02 00 00 00 58 02 00 00 00 01 01 00*8", "1;3;60;1;"},
        {"00 00 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00*8", "0;0;1;0;"},  // mode 0 AND 0
    };
    for (const Case& c : cases) {
        CParameterMap store(ParameterTableOf("PKP.Irvak.W6.01"));
        // Sixteen leading bytes come first, then output 1's 24-byte entry. The length of 208 is 16
        // plus eight entries of 24, which this answer fills only in part.
        std::vector<uint8_t> answer = HexBytes(std::string("AA 00*15 ") + c.entry);
        uint32_t length = 0;
        ASSERT_TRUE(ParseOutputRecord(store, {3, true}, answer, length));
        EXPECT_EQ(length, 208u);
        EXPECT_EQ(store.Value(1025), c.value) << c.entry;
        EXPECT_EQ(store.Value(1027), "0;0;0;0;");  // missing from the short answer
    }
}

TEST(PowerRecord, BatteryByteOnlyWhereTheModelCarriesIt) {
    // Byte 8 goes to 513 in both cases, but byte 24 goes to 514 only with withBattery. The length
    // is 64 either way.
    std::vector<uint8_t> answer = HexBytes("AA 00*7 01 00*15 01");
    for (bool withBattery : {true, false}) {
        CParameterMap store{{513, "0"}, {514, "0"}};
        uint32_t length = 0;
        ASSERT_TRUE(ParsePowerRecord(store, withBattery, answer, length));
        EXPECT_EQ(length, 64u);
        EXPECT_EQ(store.Value(513), "1");
        EXPECT_EQ(store.Value(514), withBattery ? "1" : "0");
    }
}

TEST(ChannelBlock, NumbersWithThreeDecimalsAndPaddedValues) {
    CParameterMap store(ParameterTableOf("PKP.TOLB"));
    store.Set(1283, "1;0;");
    // channel 1: K = 2.5, B = 1.2345632, thresholds 0.00050000002 and -0.0
    std::vector<uint8_t> answer = HexBytes(
        "01 00*7  01 01 01 00*5  00 00 20 40  2B 06 9E 3F  6F 12 03 3A  00 00 00 80"
        "  00 01 00 00*5 00*16");
    uint32_t length = 0;
    ASSERT_TRUE(ParseChannelBlock(store, answer, length));
    EXPECT_EQ(length, kChannelBlockSize);
    // The floats are little-endian single precision and print with three decimals: 0.00050000002
    // gives 0.001, and negative zero keeps its sign. 1283 is overwritten to seven pieces, and 1285
    // lies beyond the answer, so it reads as zeros.
    EXPECT_EQ(store.Value(1282), "1;1;1;2.500;1.235;0.001;-0.000;");
    EXPECT_EQ(store.Value(1283), "0;1;0;0.000;0.000;0.000;0.000;");
    EXPECT_EQ(store.Value(1285), "0;0;0;0.000;0.000;0.000;0.000;");
}

TEST(ChannelBlock, TextThatIsNotANumberTravelsAsZero) {
    CParameterMap store(ParameterTableOf("PKP.TOLB"));
    store.Set(1282, "x;1;1;abc;1e40;-1e40;;");
    std::vector<uint8_t> block(kChannelBlockSize);
    uint32_t length = 0;
    ASSERT_TRUE(BuildChannelBlock(store, block, length));
    // Bytes 8 to 31 hold eight bytes, whose first three are pieces 0 to 2, then four floats. "x",
    // "abc" and the empty piece become 0. 1e40 is beyond single precision and becomes +infinity,
    // 00 00 80 7F, and -1e40 becomes -infinity, 00 00 80 FF.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 32),
              HexBytes("00 01 01 00*5  00 00 00 00  00 00 80 7F  00 00 80 FF  00 00 00 00"));
}

}  // namespace
