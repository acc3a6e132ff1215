// The text rules under every block: numbers, fractions, addresses, ";"-lists and connections.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <limits>

#include "base/Config.h"
#include "common/codecs/Connection.h"
#include "common/codecs/FieldValues.h"
#include "common/codecs/KeyValueList.h"

using namespace BlockCodecs;

namespace {

// Each case checks one rule of LeadingInt. Leading blanks are skipped, a sign is accepted, and
// reading stops at the first non-digit, so "4.9" gives 4. A text without digits gives 0, and
// numbers beyond the 32-bit range are clamped to its ends.
TEST(NumberTest, ValuesReadAsTheirLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"25", 25},
        {"  12x", 12},
        {"-5", -5},
        {"+7", 7},
        {"4.9", 4},
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        // The streamed text names the failing case in the test output.
        EXPECT_EQ(LeadingInt(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(FractionTest, ReadsAndWritesWithAPointWhateverTheLocale) {
    // A locale with a decimal comma, where one is installed, must change nothing.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous != nullptr ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "C"}) {
        // Locales that are not installed are skipped; on a system with only "C", only that locale
        // is checked.
        if (std::setlocale(LC_NUMERIC, name) == nullptr) {
            continue;
        }
        EXPECT_DOUBLE_EQ(ReadFraction("12.5"), 12.5) << name;
        EXPECT_DOUBLE_EQ(ReadFraction(" -0.25 rub"), -0.25) << name;
        // The comma ends the number in every locale, so "12,5" reads 12 and not 12.5.
        EXPECT_DOUBLE_EQ(ReadFraction("12,5"), 12.0) << name;
        EXPECT_DOUBLE_EQ(ReadFraction("text"), 0.0) << name;
        EXPECT_EQ(FormatFraction(12.5), "12.500000") << name;
        EXPECT_EQ(FormatFraction(0.0), "0.000000") << name;
        EXPECT_EQ(FormatFraction(-1.0 / 3.0), "-0.333333") << name;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Ipv4Test, ConvertsEveryFormOfTheAddressConversion) {
    const struct {
        const char* text;
        uint32_t address;
    } addresses[] = {
        {"10.0.0.1", 0x0A000001},
        // a.b: b fills the low 24 bits; a.b.c: c the low 16 bits; a: all 32
        {"10.1", 0x0A000001},
        {"10.300", 0x0A00012C},
        {"172.16.1", 0xAC100001},
        {"167772161", 0x0A000001},
        // a part with a leading zero is octal, one with 0x hexadecimal
        {"192.168.01.1", 0xC0A80101},
        {"192.168.010.1", 0xC0A80801},
        {"0x0A.0X0.0xff.1", 0x0A00FF01},
        {"0xC0A80101", 0xC0A80101},
        // a blank ends the address
        {"1.2.3.4 junk", 0x01020304},
        {"1.2.3.4\t", 0x01020304},
        {"255.255.255.255", 0xFFFFFFFF},
        {"0.0.0.0", 0},
    };
    for (const auto& a : addresses) {
        // The marker shows that a successful parse overwrites the output; the second loop checks
        // that a failure leaves it alone.
        uint32_t address = 0x5A5A5A5A;
        EXPECT_TRUE(ParseIpv4(a.text, address)) << a.text;
        EXPECT_EQ(address, a.address) << a.text;
    }
    // Each text fails for one reason: it is empty, starts with a blank, or has a part above its
    // range (256, 16777216 as the last of a.b, 65536, 2^32, 0x100). The others have a fifth part,
    // a name, a negative part, invalid octal 08, a trailing non-blank character, an empty part or
    // a comma.
    const char* notAddresses[] = {"",           " 192.168.0.10", "256.1.1.1",  "1.16777216",
                                  "1.2.65536",  "4294967296",    "10.0.0.1.5", "host",
                                  "10.0.0.-1",  "08.1.1.1",      "1.2.3.4x",   "1..2.3",
                                  "10.0.0.1,2", "1.2.3.0x100"};
    for (const char* text : notAddresses) {
        uint32_t address = 0x5A5A5A5A;
        EXPECT_FALSE(ParseIpv4(text, address)) << text;
        EXPECT_EQ(address, 0x5A5A5A5Au) << text;
    }
    EXPECT_EQ(FormatIpv4(0xC0A8000A), "192.168.0.10");
    EXPECT_EQ(FormatIpv4(0xFFFFFFFF), "255.255.255.255");
}

TEST(KeyValueListTest, GetListValueOrFallsBackForAMissingKey) {
    // Blanks around the key still match it, while the value keeps its leading blank, " 2".
    EXPECT_EQ(GetListValueOr("x=1; y = 2", "y", "fallback"), " 2");
    EXPECT_EQ(GetListValueOr("x=1", "y", "fallback"), "fallback");
    EXPECT_EQ(GetListValueOr("", "y", ""), "");
}

TEST(KeyValueListTest, AppendKeyValueReplacesOrAppends) {
    std::string list;
    AppendKeyValue(list, "P.0", "10.0.0.1");
    AppendKeyValue(list, "P.1", "80");
    EXPECT_EQ(list, ";P.0=10.0.0.1;P.1=80");
    AppendKeyValue(list, "P.0", "10.0.0.2");
    EXPECT_EQ(list, ";P.0=10.0.0.2;P.1=80");
}

using Record = std::array<uint8_t, kConnectionSize>;

Record Parse(const char* text) {
    Record record;
    // Filling with 0xEE shows that ParseConnection zeroes every byte, including bytes 9 to 15,
    // which no key sets.
    record.fill(0xEE);
    ParseConnection(text, record);
    return record;
}

TEST(ConnectionTest, BuildsTheRecordOfTheConnectionText) {
    EXPECT_EQ(Parse(";P.0=10.0.0.1;P.1=5000;P.2=5003;P.3=1;P.4=2"),
              (Record{0x01, 0x00, 0x00, 0x0A, 0x88, 0x13, 0x03, 0x02, 0x01}));
    // Missing keys read as empty: address 255.255.255.255, everything else 0 (so a missing last
    // port counts as 0 - 80, wrapped to 8 bits).
    EXPECT_EQ(Parse(";P.1=80"), (Record{0xFF, 0xFF, 0xFF, 0xFF, 0x50, 0x00, 0xB0}));
    // An empty text still sets the address bytes, since a missing P.0 means 255.255.255.255.
    EXPECT_EQ(Parse(""), (Record{0xFF, 0xFF, 0xFF, 0xFF}));
    // A last port below the first wraps around in 8 bits.
    EXPECT_EQ(Parse(";P.0=1.2.3.4;P.1=10;P.2=9"),
              (Record{0x04, 0x03, 0x02, 0x01, 0x0A, 0x00, 0xFF}));
}

TEST(ConnectionTest, FormatsTheRecordAndReadsItBack) {
    const Record record{0x01, 0x00, 0x00, 0x0A, 0x88, 0x13, 0x03, 0x02, 0x01};
    const std::string text = ";P.0=10.0.0.1;P.1=5000;P.2=5003;P.3=1;P.4=2";
    EXPECT_EQ(FormatConnection(record), text);
    EXPECT_EQ(Parse(text.c_str()), record);
    // A zero record still gives all five keys, with the address as 0.0.0.0.
    EXPECT_EQ(FormatConnection(Record{}), ";P.0=0.0.0.0;P.1=0;P.2=0;P.3=0;P.4=0");
}

}  // namespace
