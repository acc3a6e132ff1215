/*
 * Tests the semicolon-separated list values and two comma lists the codecs use. Pieces are read
 * and written by index, in a string or through a parameter store, and numbers travel with three
 * decimals and a "." point. An output index list holds comma triples looked up by their first two
 * fields, and a partition list is comma-separated numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParameterMap.h"
#include "panel/codecs/ListValue.h"
#include "panel/codecs/OutputIndexList.h"
#include "panel/codecs/PartitionList.h"

namespace {

using namespace panel;

// A trailing separator adds no empty piece, so "1;2;" gives two pieces, yet ";" alone gives one
// empty piece and empty text gives none.
TEST(SplitByString, PiecesBetweenSeparators) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a;;b", ";", {"a", "", "b"}}, {"1;2;", ";", {"1", "2"}}, {"", ";", {}}, {";", ";", {""}},
        {"a<>b<>", "<>", {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        EXPECT_TRUE(SplitByString(c.text, pieces, c.separator)) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::vector<std::string> pieces;
    // An empty separator is refused and leaves the output empty.
    EXPECT_FALSE(SplitByString("a;b", pieces, ""));
    EXPECT_TRUE(pieces.empty());
}

TEST(ListItems, ReadingPieces) {
    EXPECT_EQ(GetListItemText("0;5;7;;", 2), "7");
    EXPECT_EQ(GetListItemText("0;5;7;;", 3), "");
    EXPECT_EQ(GetListItemText("0;5;7;;", 4), "");
    EXPECT_EQ(GetListItemText("0;5;", -1), "");
    // Reading a number skips leading spaces and stops at the first non-digit, so " 12x" gives 12,
    // and a missing piece reads as 0.
    EXPECT_EQ(GetListItemInt("0; 12x;", 1), 12);
    EXPECT_EQ(GetListItemInt("0;5;", 9), 0);
    EXPECT_DOUBLE_EQ(GetListItemFloat("0;0;1;2.500;", 3), 2.5);
}

TEST(ListItems, WritingPieces) {
    struct Case {
        std::string list;
        int n;
        const char* text;
        bool written;
        std::string result;
    } cases[] = {
        {"", 0, "1", true, "1;;;;"},  // an empty value becomes four pieces first
        {"", 4, "1", false, ""},          {"0;5;7;;", 1, "2", true, "0;2;7;;"},
        {"1;3;", 2, "60", false, "1;3;"},  // a piece that does not exist is not created
        {"a;;b", 1, "x", true, "a;x;b;"}, {"0;5;", -1, "x", false, "0;5;"},
    };
    // An empty value is widened to four pieces before a write at index 0, but index 4 is refused
    // and the value stays empty. "a;;b" comes back as "a;x;b;", so the rewritten list ends every
    // piece, the last one included, with ";".
    for (Case& c : cases) {
        std::string list = c.list;
        EXPECT_EQ(SetListItemText(list, c.n, c.text), c.written) << c.list;
        EXPECT_EQ(list, c.result) << c.list;
    }
    std::string empty;
    EXPECT_FALSE(SetListItemInt(empty, 0, 5));  // only the text write widens an empty value
    std::string channel = "0;0;1;1.000;";
    EXPECT_TRUE(SetListItemFloat(channel, 3, 2.0 / 3.0));
    EXPECT_EQ(channel, "0;0;1;0.667;");
    EXPECT_TRUE(SetListItemInt(channel, 0, -3));
    EXPECT_EQ(channel, "-3;0;1;0.667;");
}

TEST(ListItems, PaddingKeepsPiecesAndOnlyGrows) {
    std::string list = "1;3;";
    PadListItems(list, 4);
    EXPECT_EQ(list, "1;3;;;");
    PadListItems(list, 2);
    EXPECT_EQ(list, "1;3;;;");
    std::string empty;
    PadListItems(empty, 3);
    EXPECT_EQ(empty, ";;;");
}

// Padding 1025 to three pieces makes room for piece 2. 1026 does not exist, so the write to it is
// dropped and reading it gives an empty piece.
TEST(ListItems, ParameterVersionsTouchOnlyExistingParameters) {
    CParameterMap store{{1025, "1;3;"}};
    PadListItems(store, 1025, 3);
    EXPECT_TRUE(SetListItemInt(store, 1025, 2, 60));
    EXPECT_EQ(store.Value(1025), "1;3;60;");
    EXPECT_EQ(GetListItemInt(store, 1025, 2), 60);
    SetListItemText(store, 1026, 0, "x");
    EXPECT_EQ(store.Value(1026), "<none>");
    EXPECT_EQ(GetListItemText(store, 1026, 0), "");
}

TEST(ListItems, NumbersWithThreeDecimals) {
    struct Case {
        double number;
        const char* piece;
    } cases[] = {
        {2.5, "2.500"}, {1.23456, "1.235"}, {-0.125, "-0.125"}, {1234567.0, "1234567.000"},
        {0.0, "0.000"},
    };
    for (const Case& c : cases) {
        std::string list = "x;";
        EXPECT_TRUE(SetListItemFloat(list, 0, c.number));
        EXPECT_EQ(list, std::string(c.piece) + ";");
    }
    EXPECT_DOUBLE_EQ(GetListItemFloat("0; -1.25;", 1), -1.25);
    // A leading "+" is accepted and reading stops at the "x". Text without any digit reads as 0.
    EXPECT_DOUBLE_EQ(GetListItemFloat("0;+4x;", 1), 4.0);
    EXPECT_DOUBLE_EQ(GetListItemFloat("0;abc;", 1), 0.0);
    EXPECT_DOUBLE_EQ(GetListItemFloat("0;1,5;", 1), 1.0);  // the decimal point is always "."
}

// Items are "a,b,c" triples, and "bad" and the two-field "4,1" never match. The first triple for
// 3,1 wins, yet IsIndexUsed looks at the third field of every item, so 9 counts while 1, only ever
// a second field, does not.
TEST(OutputIndexList, LookupAndUse) {
    const char* list = "3,1,7;3,2,0;bad;4,1;3,1,9";
    EXPECT_EQ(GetOutputIndex(list, 3, 1), 7);  // the first item counts
    EXPECT_EQ(GetOutputIndex(list, 3, 2), 0);
    EXPECT_EQ(GetOutputIndex(list, 4, 1), 0);  // two fields count for nothing
    EXPECT_TRUE(IsIndexUsed(list, 7));
    EXPECT_TRUE(IsIndexUsed(list, 9));
    EXPECT_FALSE(IsIndexUsed(list, 1));
    EXPECT_FALSE(IsIndexUsed("", 0));
}

TEST(OutputIndexList, SettingReplacesOrAppends) {
    std::string list = SetOutputIndex("3,1,7;3,2,0", 4, 1, 5);
    EXPECT_EQ(list, "3,1,7;3,2,0;4,1,5");
    list = SetOutputIndex(list, 4, 1, 0);
    EXPECT_EQ(list, "3,1,7;3,2,0;4,1,0");
    // Replacing keeps the unmatched "x" but drops the empty piece after the trailing semicolon.
    EXPECT_EQ(SetOutputIndex("x;3,2,0;", 3, 2, 12), "x;3,2,12");
    EXPECT_EQ(SetOutputIndex("", 1, 0, 3), "1,0,3");
}

TEST(PartitionList, ReadAndWrite) {
    EXPECT_EQ(ParsePartitionList("250,3,16"), (std::vector<int32_t>{250, 3, 16}));
    // Empty fields are skipped and "x" becomes 0, so five fields give two numbers.
    EXPECT_EQ(ParsePartitionList(",5,,x,"), (std::vector<int32_t>{5, 0}));
    EXPECT_TRUE(ParsePartitionList("").empty());
    std::vector<int32_t> numbers = {250, 5};
    EXPECT_EQ(FormatPartitionList(numbers), "250,5");
    EXPECT_EQ(FormatPartitionList({}), "");
}

}  // namespace
