// Edge cases of the partition blocks beyond the golden fixtures.
#include <gtest/gtest.h>

#include <vector>

#include "HexBytes.h"
#include "ModelTables.h"
#include "ParameterMap.h"
#include "panel/codecs/PartitionBlocks.h"
#include "panel/codecs/PartitionModels.h"

namespace {

using namespace panel;

std::vector<uint8_t> BuildRecord(CParameterMap& store) {
    std::vector<uint8_t> record(kConfigRecordSize);
    uint32_t length = 0;
    EXPECT_TRUE(BuildConfigRecord(store, ConfigRecordLayout::Generation2, 0, record, length));
    return record;
}

TEST(ConfigRecord, ServiceCodeTakesAtMostFourCharacters) {
    struct Case {
        const char* code;
        const char* bytes;
    } cases[] = {
        {"12", "31 32 00 00"},
        {"123456", "31 32 33 34"},
        {"", "00 00 00 00"},
        {"Ж1", "C6 31 00 00"},  // windows-1251 in the block
    };
    for (const Case& c : cases) {
        CParameterMap store(ParameterTableOf("PAR.Irvak.R6.03"));
        store.Set(266, c.code);
        std::vector<uint8_t> record = BuildRecord(store);
        EXPECT_EQ(std::vector<uint8_t>(record.begin() + 11, record.begin() + 15), HexBytes(c.bytes))
            << c.code;
        EXPECT_EQ(record[15], 0) << c.code;
    }
}

TEST(ConfigRecord, ServiceCodeIsReadToItsFieldWidthOnly) {
    CParameterMap store(ParameterTableOf("PAR.Irvak.R6.03"));
    // bytes 11 to 16 hold no zero: the code ends with its field
    std::vector<uint8_t> answer = HexBytes("AA 03 00 00 00 01 01 00 00 00 00 39 38 37 36 35 01");
    uint32_t length = 0;
    ASSERT_TRUE(ParseConfigRecord(store, ConfigRecordLayout::Generation2, answer, length));
    EXPECT_EQ(length, kConfigRecordSize);
    EXPECT_EQ(store.Value(266), "9876");
    EXPECT_EQ(store.Value(262), "1");
    EXPECT_EQ(store.Value(265), "0");
}

TEST(ConfigRecord, NumbersKeepTheirFieldWidth) {
    CParameterMap store(ParameterTableOf("PAR.Irvak.R6.03"));
    store.Set(258, "70000");  // 0x11170: 16 bits travel
    store.Set(257, "-1");
    std::vector<uint8_t> record = BuildRecord(store);
    EXPECT_EQ(record[1], 0xFF);
    EXPECT_EQ(record[2], 0x70);
    EXPECT_EQ(record[3], 0x11);
    uint32_t length = 0;
    ASSERT_TRUE(ParseConfigRecord(store, ConfigRecordLayout::Generation2, record, length));
    EXPECT_EQ(store.Value(257), "255");
    EXPECT_EQ(store.Value(258), "4464");
}

TEST(KeyBase, AnEntryThatIsNotHexadecimalGoesOutAsAnEmptySlot) {
    struct Case {
        const char* value;
        std::vector<uint8_t> entry;  // bytes 16 to 23: entry 3
    } cases[] = {
        {"A200000001B81C0Z;owner", std::vector<uint8_t>(8, 0)},  // not a digit
        {"A200000001B81C0211;", std::vector<uint8_t>(8, 0)},     // nine bytes
        {" A2;", std::vector<uint8_t>(8, 0)},                    // a blank is not a digit
        {"no semicolon at all", std::vector<uint8_t>(8, 0)},     // not a key entry
        // 17 digits: the last single digit is ignored
        {"A200000001B81C021;", {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}},
    };
    for (const Case& c : cases) {
        CParameterMap store(ParameterTableOf("PAR.Irvak.R6"));
        store.Set(513, "0102030405060708;first");
        store.Set(515, c.value);
        store.Set(528, "1112131415161718;last");
        std::vector<uint8_t> buffer(128, 0xCC);
        uint32_t length = 0;
        ASSERT_TRUE(BuildKeyBase(store, KeyBaseLayout::Generation1, buffer, length)) << c.value;
        EXPECT_EQ(length, 128u);
        std::vector<uint8_t> expected(128, 0);
        const uint8_t first[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
        const uint8_t last[] = {0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11};
        std::copy(std::begin(first), std::end(first), expected.begin());
        std::copy(c.entry.begin(), c.entry.end(), expected.begin() + 16);
        std::copy(std::begin(last), std::end(last), expected.begin() + 120);
        EXPECT_EQ(buffer, expected) << c.value;
    }
}

TEST(KeyBase, EmptyEntriesKeepTheirOwner) {
    CParameterMap store(ParameterTableOf("PAR.Irvak.W6.01"));
    store.Set(513, "A200000001B81C02;Иванов");
    store.Set(514, "A200000001B81C02");
    std::vector<uint8_t> answer = HexBytes("AA 00*7 00*8 02 1C B8 01 00 00 00 A2");
    uint32_t length = 0;
    ASSERT_TRUE(ParseKeyBase(store, KeyBaseLayout::Generation2, answer, length));
    EXPECT_EQ(length, 280u);
    EXPECT_EQ(store.Value(513), ";Иванов");
    EXPECT_EQ(store.Value(514), "A200000001B81C02;");
    EXPECT_EQ(store.Value(544), ";");
}

TEST(PartitionModels, ExtensionTypeOfModuleModels) {
    EXPECT_EQ(ExtensionTypeOfModel(1000), 1);
    EXPECT_EQ(ExtensionTypeOfModel(1001), 3);
    EXPECT_EQ(ExtensionTypeOfModel(1002), 2);
    EXPECT_EQ(ExtensionTypeOfModel(0x1E), 0);
}

}  // namespace
