#include <gtest/gtest.h>

#include <array>
#include <string>

#include "panel/codecs/KeyText.h"

namespace {

using namespace panel;

TEST(Crc8, OneWireVector) {
    const std::array<uint8_t, 7> serial = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Crc8(serial), 0xA2);
    EXPECT_EQ(Crc8({}), 0x00);
    // The CRC of a block followed by its own CRC is 0.
    const std::array<uint8_t, 8> withCrc = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    EXPECT_EQ(Crc8(withCrc), 0x00);
}

TEST(CheckKeyText, AcceptsOnlySixteenDigitsWithTheirCrc) {
    struct Case {
        const char* key;
        bool valid;
    } cases[] = {
        {"A200000001B81C02", true},
        {"a200000001b81c02", true},    // either case
        {"A300000001B81C02", false},   // wrong CRC
        {"A200000001B81C0", false},    // 15 digits
        {"A200000001B81C020", false},  // 17 digits
        {"A20000000XB81C02", false},   // not a digit
        {"", false},
        {"0000000000000000", true},  // the CRC of seven zero bytes is 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckKeyText(c.key), c.valid) << c.key;
    }
}

TEST(PasswordKey, PasswordsTravelAsFamily01Keys) {
    struct Case {
        const char* password;
        const char* key;
    } cases[] = {
        // CRC-8 over the seven bytes taken from "01" backwards, then the digits and "01"
        {"1", "0A00000000000101"},
        {"123", "1F00000000012301"},
        {"999999999999", "7699999999999901"},
    };
    for (const Case& c : cases) {
        std::string key = EncodePasswordAsKey(c.password);
        EXPECT_EQ(key, c.key) << c.password;
        EXPECT_TRUE(CheckKeyText(key)) << c.password;
        EXPECT_EQ(DecodeKeyToPassword(key), c.password);
    }
}

TEST(PasswordKey, RefusedPasswords) {
    EXPECT_EQ(EncodePasswordAsKey(""), "");
    EXPECT_EQ(EncodePasswordAsKey("1234567890123"), "");  // 13 digits
    EXPECT_EQ(EncodePasswordAsKey("12G"), "");            // not hexadecimal

    std::string key = "unchanged";
    EXPECT_FALSE(EncodeTypedPassword("0123", key));  // a leading 0 does not come back
    EXPECT_FALSE(EncodeTypedPassword("1234567890123", key));
    EXPECT_FALSE(EncodeTypedPassword("1a", key));  // lower case comes back upper case
    EXPECT_EQ(key, "unchanged");

    EXPECT_TRUE(EncodeTypedPassword("123", key));
    EXPECT_EQ(key, "1F00000000012301");
    EXPECT_TRUE(EncodeTypedPassword("", key));  // clears the slot
    EXPECT_EQ(key, "");
}

TEST(PasswordKey, DecodingIgnoresFamilyAndCrc) {
    EXPECT_EQ(DecodeKeyToPassword("A200000001B81C02"), "1B81C");
    EXPECT_EQ(DecodeKeyToPassword("FF000000000000FF"), "");
    EXPECT_EQ(DecodeKeyToPassword("0A000000000001"), "");  // 14 characters
}

}  // namespace
