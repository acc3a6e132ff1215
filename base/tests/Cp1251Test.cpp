#include <gtest/gtest.h>

#include <cstring>

#include "base/Cp1251.h"

namespace {

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
    for (int b = 0; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::string utf8 = Cp1251ToUtf8(byte);
        EXPECT_EQ(Utf8ToCp1251(utf8), byte) << "byte " << b;
    }
    // 0x98 has no character in windows-1251: it becomes U+0098 and back.
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");
}

TEST(Cp1251, KnownLetters) {
    EXPECT_EQ(Cp1251ToUtf8("\xC3\xEE\xF2\xEE\xE2"), "Готов");
    EXPECT_EQ(Utf8ToCp1251("ПЦН №1 Ёё"), "\xCF\xD6\xCD \xB9\x31 \xA8\xB8");
    EXPECT_EQ(Utf8ToCp1251("日本"), "??");  // characters windows-1251 lacks
}

TEST(Cp1251, InPlaceConversionsKeepTextOnFailure) {
    std::string text = "\xCF\xD6\xCD";
    AnsiToUtf8(text);
    EXPECT_EQ(text, "ПЦН");
    Utf8ToAnsi(text);
    EXPECT_EQ(text, "\xCF\xD6\xCD");

    std::string invalid = "abc\xFF\xFE";
    Utf8ToAnsi(invalid);
    EXPECT_EQ(invalid, "abc\xFF\xFE");
    EXPECT_EQ(Utf8ToCp1251("a\xFFz"), "a?z");
}

TEST(Cp1251, FixedFieldsHoldSizeMinusOneBytes) {
    uint8_t field[6];
    std::memset(field, 0xEE, sizeof(field));
    WriteCp1251Field("Привет мир", field, sizeof(field));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 6),
              std::string("\xCF\xF0\xE8\xE2\xE5\0", 6));
    EXPECT_EQ(ReadCp1251Field(field, sizeof(field)), "Приве");

    const uint8_t full[3] = {'a', 'b', 'c'};  // no zero byte: read to the field's width only
    EXPECT_EQ(ReadCp1251Field(full, sizeof(full)), "abc");
}

TEST(Cp1251, CutUtf8KeepsWholeCharacters) {
    EXPECT_EQ(CutUtf8("Яa", 1), "");
    EXPECT_EQ(CutUtf8("Яa", 2), "Я");
    EXPECT_EQ(CutUtf8("Яa", 10), "Яa");
    char out[4];
    EXPECT_STREQ(WideToAnsi(u"Дом", out, sizeof(out)), "Д");
    EXPECT_EQ(WideToAnsi(nullptr, out, sizeof(out)), nullptr);
}

TEST(Cp1251, ToLowerRussianWithoutLocale) {
    std::string text = "ПЦН Ёлка ABC Ґ Ї 123";
    ToLowerRussian(text);
    EXPECT_EQ(text, "пцн ёлка abc ґ ї 123");
}

// Bytes that start no valid UTF-8 character become their windows-1251 characters; valid UTF-8
// (Cyrillic, a four-byte character) stays byte for byte.
TEST(Cp1251, RepairUtf8TakesWhatIsNoUtf8AsWindows1251) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    const Case cases[] = {
        {"Щит 😀 abc", "Щит 😀 abc"},
        {"\xD0", "Р"},                   // a lead byte at the end
        {"\xC2\"", "В\""},               // a lead byte before a quote
        {"\xE2\x82", "в‚"},              // a cut three-byte character
        {"\xC0\xAF", "АЇ"},              // an overlong form
        {"\xED\xA0\x80", "н\xC2\xA0Ђ"},  // a surrogate
        {"a\x98"
         "b",
         "a\xC2\x98"
         "b"},                         // 0x98 keeps its place
        {Utf8ToCp1251("Дом"), "Дом"},  // a text of a windows-1251 editor
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(RepairUtf8(text), c.text != c.repaired) << c.text;
        EXPECT_EQ(text, c.repaired);
    }
    EXPECT_EQ(Utf8CharLength("Я", 0), 2u);
    EXPECT_EQ(Utf8CharLength("Я", 1), 0u);
    EXPECT_EQ(Utf8CharLength("Я", 2), 0u);
}

}  // namespace

// Whether a text fits windows-1251: valid UTF-8 whose every character windows-1251 has (U+0098,
// the byte 0x98, among them).
TEST(Cp1251, FitsWindows1251) {
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        {"Zone 5", true}, {"Щит №1", true}, {"\xC2\x98", true},  {"ә", false},
        {"中文", false},  {"🙂", false},  {"\xC3\x28", false}, {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitsCp1251(c.text), c.fits);
    }
}
