/*
 * Runs table-driven checks of the text helpers: hex dumps, comma and line splitting, field and key
 * lookups, integer parsing, hex conversion, naming of control characters, trimming and the ASCII
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/TextHelpers.h"

namespace {

TEST(FormatHexDump, GoldenRows) {
    // The bytes mix printable ones with CR, NUL, DEL, space and 0xFF: in the text column 0x0D,
    // 0x00, 0x7F and 0xFF show as '.', while '~' and the space stay.
    const uint8_t bytes[] = {0x41, 0x42, 0x0D, 0x00, 0x7E, 0x7F, 0x20, 0xFF, 0x31};
    struct Case {
        size_t count;
        const char* expected;
    } cases[] = {
        {0, ""},
        {3, "41 42 0D                \x20- AB.\n"},
        {8, "41 42 0D 00 7E 7F 20 FF  - AB..~. .\n"},
        {9,
         "41 42 0D 00 7E 7F 20 FF  - AB..~. .\n"
         "31                       - 1\n"},
    };
    // With 25, a row holds eight bytes and its hex part is padded to 25 characters before "- ":
    // three bytes (8 characters) get 17 blanks, and eight bytes (23 characters) get two.
    for (const Case& c : cases) {
        // The string starts non-empty to show that the dump replaces its contents rather than
        // adding to them.
        std::string out = "old";
        FormatHexDump(out, bytes, c.count, 25);
        EXPECT_EQ(out, c.expected) << c.count << " bytes";
    }
    std::string oneRow;
    // With 0, all nine bytes go in one row and the hex part gets no padding, only "  - ".
    FormatHexDump(oneRow, bytes, 9, 0);
    EXPECT_EQ(oneRow, "41 42 0D 00 7E 7F 20 FF 31  - AB..~. .1\n");
}

TEST(Split, PiecesBetweenSeparators) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"", {}},
        {",", {""}},
    };
    // A trailing comma adds no empty piece, yet a lone comma gives one empty piece and a leading
    // comma an empty first piece; empty text gives none.
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        EXPECT_TRUE(SplitByComma(c.text, pieces));
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::vector<std::string> lines;
    // Only CR LF ends a line: the bare LF stays inside "2=b\nc", and a null text fails.
    EXPECT_TRUE(SplitLines("1=a\r\n2=b\nc\r\n", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"1=a", "2=b\nc"}));
    EXPECT_FALSE(SplitLines(nullptr, lines));
}

TEST(GetField, IndexAndToEnd) {
    std::string out;
    // Fields count from 0; with the last argument true, the field runs to the end with its
    // separators. An index past the last field fails and empties out.
    EXPECT_TRUE(GetField("ID=5=6", '=', 1, out, false));
    EXPECT_EQ(out, "5");
    EXPECT_TRUE(GetField("ID=5=6", '=', 1, out, true));
    EXPECT_EQ(out, "5=6");
    EXPECT_FALSE(GetField("ID=5", '=', 2, out, false));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(GetField("", '=', 0, out, false));
}

TEST(GetKeyValue, FirstMatchingTrimmedKey) {
    std::string value;
    // Keys and values are trimmed and the first match wins; "IDX" does not match "ID", and a null
    // key fails.
    EXPECT_TRUE(GetKeyValue("junk\r\n ID = 7 \r\nID=8\r\n", "ID", value));
    EXPECT_EQ(value, "7");
    EXPECT_FALSE(GetKeyValue("IDX=1\r\n", "ID", value));
    EXPECT_FALSE(GetKeyValue("ID=1", nullptr, value));
}

TEST(ParseInt, AcceptsAndRejects) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"-12", true, -12},       {"  42 ", true, 42}, {"-", true, 0},
                 {"+3", false, 0},         {"4a", false, 0},    {"", false, 0},
                 {"99999999999", false, 0}};
    // Blanks around the number are allowed and a lone "-" reads as 0, but a leading "+", trailing
    // letters, empty text and a value beyond int are refused.
    for (const Case& c : cases) {
        int out = 0;
        EXPECT_EQ(ParseInt(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(Hex, BytesAndBack) {
    uint8_t out[4] = {};
    // Digits of either case are read, two per byte.
    EXPECT_TRUE(HexToBytes("0a1B", out, sizeof(out)));
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x1B);
    EXPECT_FALSE(HexToBytes("0G", out, sizeof(out)));
    // Five bytes do not fit the four-byte buffer, so the call fails.
    EXPECT_FALSE(HexToBytes("0011223344", out, sizeof(out)));
    EXPECT_TRUE(HexToBytes("ABC", out, 1));  // a trailing odd digit is ignored
    EXPECT_EQ(out[0], 0xAB);

    std::string hex;
    // The length is passed, so the leading NUL byte is converted too; digits come out in upper
    // case.
    BytesToHex("\x00\xFE\x1a", 3, hex);
    EXPECT_EQ(hex, "00FE1A");
    char two[3];
    // Writes two digits and a terminator into the three-char buffer.
    ByteToHex(0xC3, two);
    EXPECT_STREQ(two, "C3");
}

TEST(ControlCharsToNames, NamesEveryControlCharacter) {
    std::string text = "AT\r\n\x0F";
    // The NUL is appended separately because a string built from a literal stops at its first NUL.
    text += '\0';
    ControlCharsToNames(text);
    EXPECT_EQ(text, "AT<CR><LF><SI><NUL>");
    std::string all;
    // Each of the 32 codes below space maps to its ASCII name.
    for (int c = 0; c < 32; ++c) {
        all += static_cast<char>(c);
    }
    ControlCharsToNames(all);
    EXPECT_EQ(all,
              "<NUL><SOH><STX><ETX><EOT><ENQ><ACK><BEL><BS><HT><LF><VT><FF><CR><SO><SI>"
              "<DLE><DC1><DC2><DC3><DC4><NAK><SYN><ETB><CAN><EM><SUB><ESC><FS><GS><RS><US>");
}

TEST(TrimString, RemovesBlanksAndControlWhitespace) {
    // Space, tab, CR, LF, VT and FF are removed from both ends.
    std::string text = "\t\r\n value \x0B\x0C";
    TrimString(text);
    EXPECT_EQ(text, "value");
    EXPECT_TRUE(IsAsciiString("plain"));
    // Bytes above 0x7F are not ASCII.
    EXPECT_FALSE(IsAsciiString("\xD0\x90"));
}

}  // namespace
