// Edge cases of the partition blocks beyond the golden fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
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

// A key base answer of hand-written entries (the key's bytes in reverse), the others empty.
std::vector<uint8_t> KeyBaseAnswer(KeyBaseLayout layout,
                                   const std::map<int, std::string>& entries) {
    const bool framed = layout == KeyBaseLayout::Generation2;
    std::vector<uint8_t> answer(framed ? 280 : 128, 0);
    if (framed) {
        answer[0] = 0xAA;
    }
    for (const auto& [slot, hex] : entries) {
        const std::vector<uint8_t> entry = HexBytes(hex);
        EXPECT_EQ(entry.size(), 8u) << hex;
        std::copy(entry.begin(), entry.end(), answer.begin() + (framed ? 8 : 0) + 8 * (slot - 1));
    }
    return answer;
}

// An owner stays with its key number wherever the device now holds it; an owner typed for a
// slot without a key waits there for the key enrolled at the panel; a slot whose key the device
// removed or replaced by one the program did not know has no owner. A typed key that cannot be
// sent is still its owner's key: the owner goes to no key the device reports, and while the
// device holds the slot empty the slot keeps what was typed.
TEST(KeyBase, OwnersStayWithTheirKeys) {
    const struct {
        const char* what;
        const char* typeId;
        KeyBaseLayout layout;
        std::map<int, std::string> before;  // slot (from 1) -> stored value
        std::map<int, std::string> device;  // slot -> entry bytes
        std::map<int, std::string> after;   // slot -> stored value; any other slot ";"
    } cases[] = {
        {"generation 2",
         "PAR.Irvak.R6.03",
         KeyBaseLayout::Generation2,
         {{1, "C100001A7C3E5201;Соколова А. В."},
          {2, "DF00001A7C40B901;Морозов Д. С."},
          {3, "DD000017F2C6D401;Лебедев К. Н."},
          {4, ";Уборка"},
          {5, "8600001A7C41A301;Охрана"},
          {6, ";Дежурный"},
          {7, "400000093b81e001;Склад"},  // typed in lower case
          {32, "7566554433221101;Последний"}},
         {{1, "01 B9 40 7C 1A 00 00 DF"},    // moved in from slot 2
          {3, "01 A1 B2 C3 00 00 00 2B"},    // replaced by a key the program did not know
          {4, "01 E0 81 3B 09 00 00 40"},    // the key of slot 7 moved in
          {7, "01 52 3E 7C 1A 00 00 C1"},    // the key of slot 1 moved in
          {8, "01 D4 C6 F2 17 00 00 DD"},    // the key of slot 3 moved on
          {32, "01 11 22 33 44 55 66 75"}},  // where it was
         {{1, "DF00001A7C40B901;Морозов Д. С."},
          {3, "2B000000C3B2A101;"},
          {4, "400000093B81E001;Склад"},
          {6, ";Дежурный"},
          {7, "C100001A7C3E5201;Соколова А. В."},
          {8, "DD000017F2C6D401;Лебедев К. Н."},
          {32, "7566554433221101;Последний"}}},
        {"generation 1",
         "PAR.Irvak.R6",
         KeyBaseLayout::Generation1,
         {{1, "C100001A7C3E5201;Иванов"}, {2, ";Петров"}, {3, "DD000017F2C6D401;Сидоров"}},
         {{1, "01 A1 B2 C3 00 00 00 2B"},    // replaced
          {2, "01 B9 40 7C 1A 00 00 DF"},    // enrolled at the panel for the owner typed
          {16, "01 52 3E 7C 1A 00 00 C1"}},  // the key of slot 1 moved to the last slot
         {{1, "2B000000C3B2A101;"},
          {2, "DF00001A7C40B901;Петров"},
          {16, "C100001A7C3E5201;Иванов"}}},
        {"keypad passwords",
         "PAR.Irvak.W6.01",
         KeyBaseLayout::Generation2,
         {{1, "B800000000246801;Директор"},
          {2, "EA00000001357901;Бухгалтерия"},
          {3, "4F00000085041201;Архив"},
          {4, ";Охрана"},
          {5, "5A00000000771001;Касса"}},
         {{1, "01 79 35 01 00 00 00 EA"},   // 13579 and 2468 swapped
          {2, "01 68 24 00 00 00 00 B8"},   //
          {3, "01 10 77 00 00 00 00 5A"},   // 7710 moved in from slot 5
          {4, "01 77 07 00 00 00 00 71"}},  // 777 added for the owner typed
         {{1, "EA00000001357901;Бухгалтерия"},
          {2, "B800000000246801;Директор"},
          {3, "5A00000000771001;Касса"},
          {4, "7100000000077701;Охрана"}}},
        {"keys that cannot be read",
         "PAR.Irvak.R6.03",
         KeyBaseLayout::Generation2,
         {{1, "C100001A7C3E52O1;Соколова А. В."},  // a letter O for a zero
          {2, "EA00000001357901;Бухгалтерия"},
          {3, "DD000017F2C6D40100;Лебедев К. Н."},  // two digits too many
          {4, ";Охрана"},                           // no key typed
          {5, "C1OOOO1A7C3E5201;Иванов И. И."},
          {6, "A;Одна цифра"},           // no pair of digits
          {7, "0000000000000000;Нули"},  // the bytes of an empty slot
          {8, "Сторож"},                 // no semicolon: no key entry
          {9, "XYZ;Кто-то"},
          {10, "5A00000000771001;Касса"}},
         // The device's own keys where a typed key went out as an empty slot (1, 3, 6, 9).
         {{1, "01 68 24 00 00 00 00 B8"},
          {2, "01 79 35 01 00 00 00 EA"},
          {3, "01 12 04 85 00 00 00 4F"},
          {4, "01 77 07 00 00 00 00 71"},  // enrolled at the panel for the owner typed
          {6, "01 A3 41 7C 1A 00 00 86"},
          {9, "01 10 77 00 00 00 00 5A"}},  // the key of slot 10 moved in
         // The slots the device holds empty keep what was typed there (5, 7, 8).
         {{1, "B800000000246801;"},
          {2, "EA00000001357901;Бухгалтерия"},
          {3, "4F00000085041201;"},
          {4, "7100000000077701;Охрана"},
          {5, "C1OOOO1A7C3E5201;Иванов И. И."},
          {6, "8600001A7C41A301;"},
          {7, "0000000000000000;Нули"},
          {8, "Сторож"},
          {9, "5A00000000771001;Касса"}}},
        {"generation 1 keys that cannot be read",
         "PAR.Irvak.R6",
         KeyBaseLayout::Generation1,
         {{1, "C1OOOO1A7C3E5201;Иванов И. И."}, {16, "32000012A4F1C3;Петров П. П."}},
         {{1, "01 C3 F1 A4 12 00 00 32"}, {16, "00 C3 F1 A4 12 00 00 32"}},
         {{1, "32000012A4F1C301;"},
          // seven bytes typed: sent and read back as the key they make
          {16, "32000012A4F1C300;Петров П. П."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CParameterMap store(ParameterTableOf(c.typeId));
        for (const auto& [slot, value] : c.before) {
            store.Set(par::kFirstKey + slot - 1, value);
        }
        const std::vector<uint8_t> answer = KeyBaseAnswer(c.layout, c.device);
        uint32_t length = 0;
        ASSERT_TRUE(ParseKeyBase(store, c.layout, answer, length));
        EXPECT_EQ(length, answer.size());
        for (int slot = 1; slot <= KeyBaseEntries(c.layout); ++slot) {
            const auto expected = c.after.find(slot);
            EXPECT_EQ(store.Value(par::kFirstKey + slot - 1),
                      expected != c.after.end() ? expected->second : ";")
                << "slot " << slot;
        }
        EXPECT_TRUE(store.Notifications().empty());
    }
}

// Keys are compared as the device holds them, as the builder sends them: a key kept with fewer
// digits or in lower case is the key the device reports; an entry whose key the builder cannot
// send held no key on the device and stays as typed while the device holds its slot empty.
TEST(KeyBase, KeysAreComparedAsTheDeviceHoldsThem) {
    CParameterMap store(ParameterTableOf("PAR.Irvak.N3"));
    store.Set(513, "abcd;Короткий");
    store.Set(514, "A200000001B81C0Z;Петров");
    store.Set(515, "a200000001b81c02;Сидоров");
    const std::vector<uint8_t> answer =
        KeyBaseAnswer(KeyBaseLayout::Generation1,
                      {{1, "00 00 00 00 00 00 CD AB"}, {4, "02 1C B8 01 00 00 00 A2"}});
    uint32_t length = 0;
    ASSERT_TRUE(ParseKeyBase(store, KeyBaseLayout::Generation1, answer, length));
    EXPECT_EQ(store.Value(513), "ABCD000000000000;Короткий");
    EXPECT_EQ(store.Value(514), "A200000001B81C0Z;Петров");
    EXPECT_EQ(store.Value(515), ";");
    EXPECT_EQ(store.Value(516), "A200000001B81C02;Сидоров");
}

TEST(PartitionModels, ExtensionTypeOfModuleModels) {
    EXPECT_EQ(ExtensionTypeOfModel(1000), 1);
    EXPECT_EQ(ExtensionTypeOfModel(1001), 3);
    EXPECT_EQ(ExtensionTypeOfModel(1002), 2);
    EXPECT_EQ(ExtensionTypeOfModel(0x1E), 0);
}

}  // namespace
