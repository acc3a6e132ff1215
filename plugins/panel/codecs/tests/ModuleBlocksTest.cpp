// Edge cases of the extension-module blocks beyond the golden fixtures.
#include <gtest/gtest.h>

#include <vector>

#include "HexBytes.h"
#include "ModelTables.h"
#include "ParameterMap.h"
#include "panel/codecs/ModuleBlocks.h"

namespace {

using namespace panel;

// Parameter 515 is the first port and 516 the last. Byte 25 holds how many ports follow the first,
// or 0 when that number is not 1 to 10, and the last port reads back as first plus count. In the
// last case only 16 bits of 70000 are kept: 70000 − 65536 = 4464, plus 1 gives 4465.
TEST(EthernetModule, PortRangeOfOneToTenFurtherPorts) {
    struct Case {
        const char* first;
        const char* last;
        uint8_t count;
        const char* readBack;
    } cases[] = {
        {"5000", "5003", 3, "5003"}, {"5000", "5010", 10, "5010"},
        {"5000", "5020", 0, "5000"}, {"5000", "5000", 0, "5000"},
        {"5000", "4990", 0, "5000"}, {"70000", "70001", 1, "4465"},  // 16 bits of the first
    };
    for (const Case& c : cases) {
        CParameterMap store(ParameterTableOf("EXT.ETHERNET"));
        store.Set(515, c.first);
        store.Set(516, c.last);
        std::vector<uint8_t> block(kEthernetModuleBlockSize);
        uint32_t length = 0;
        ASSERT_TRUE(EncodeEthernetModule(store, block, length));
        EXPECT_EQ(block[25], c.count) << c.first << "-" << c.last;
        ASSERT_TRUE(DecodeEthernetModule(store, block, length));
        EXPECT_EQ(store.Value(516), c.readBack) << c.first << "-" << c.last;
    }
}

// Out-of-range, non-numeric, five-part and empty text all encode as FF FF FF FF in bytes 3 to 6
// and read back as 255.255.255.255.
TEST(EthernetModule, TextThatIsNotAnAddress) {
    for (const char* text : {"300.1.1.1", "abc", "1.2.3.4.5", ""}) {
        CParameterMap store(ParameterTableOf("EXT.ETHERNET"));
        store.Set(769, text);
        std::vector<uint8_t> block(kEthernetModuleBlockSize);
        uint32_t length = 0;
        ASSERT_TRUE(EncodeEthernetModule(store, block, length));
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 3, block.begin() + 7),
                  HexBytes("FF FF FF FF"))
            << text;
        ASSERT_TRUE(DecodeEthernetModule(store, block, length));
        EXPECT_EQ(store.Value(769), "255.255.255.255");
    }
}

TEST(PhoneModule, TelephoneNumbersKeepToTheirFields) {
    CParameterMap store(ParameterTableOf("EXT.PX"));
    store.Set(514, "12345678901234567890");
    std::vector<uint8_t> block(kPhoneModuleBlockSize);
    uint32_t length = 0;
    // The 20-digit number keeps 15 digits and a zero byte in its 16-byte field at bytes 8 to 23.
    ASSERT_TRUE(EncodePhoneModule(store, block, length));
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.begin() + 24),
              HexBytes("31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 00"));

    // a device that fills a field without a zero byte: the number ends with its field
    std::vector<uint8_t> answer = HexBytes("01 02 00 00 00*4  37*16  38*16");
    // Bytes 0 and 1 of the answer land in 257 and 513. Each 16-byte field of digits fills its
    // parameter whole.
    ASSERT_TRUE(DecodePhoneModule(store, answer, length));
    EXPECT_EQ(length, kPhoneModuleBlockSize);
    EXPECT_EQ(store.Value(514), "7777777777777777");
    EXPECT_EQ(store.Value(515), "8888888888888888");
    EXPECT_EQ(store.Value(257), "1");
    EXPECT_EQ(store.Value(513), "2");
}

}  // namespace
