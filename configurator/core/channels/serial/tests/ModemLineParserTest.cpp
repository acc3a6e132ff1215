/*
 * Feeds text to CModemLineParser one character at a time and checks the completed lines: answer
 * codes, information codes, the "+CMGL" message line, a run of lines ending in a prompt, the two
 * line ends needed before a line, and the length cap. Most cases open with "\r\n" because the
 * parser starts a line only after two line ends.
 */
#include "channels/serial/ModemLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Result = CModemLineParser::Result;

// One completed line: its kind, the text the parser kept, and its code.
struct Line {
    Result kind;
    std::string text;
    int code;
};

// Feeds the text and collects every completed line.
std::vector<Line> Parse(CModemLineParser& parser, const std::string& text) {
    std::vector<Line> lines;
    for (char c : text) {
        // Each completed line is copied from the getters as soon as Feed reports it.
        switch (parser.Feed(c)) {
            case Result::Answer:
                lines.push_back({Result::Answer, parser.GetAnswerLine(), parser.GetAnswerCode()});
                break;
            case Result::Info:
                lines.push_back({Result::Info, parser.GetInfoLine(), parser.GetInfoCode()});
                break;
            case Result::None:
                break;
        }
    }
    return lines;
}

TEST(ModemLineParser, AnswerWordsGiveTheirCodes) {
    // Codes come from a prefix match: "OKAY" gives kOk and "CONNECT 9600" gives kConnect, while
    // "NO" matches no NO answer, and matching is case-sensitive with no blanks skipped, so "ok"
    // and " OK" give -1 yet still complete as answer lines.
    const std::pair<const char*, int> cases[] = {
        {"OK", 0},   {"OKAY", 0},       {"CONNECT", 1}, {"CONNECT 9600", 1},
        {"RING", 2}, {"NO CARRIER", 3}, {"ERROR", 4},   {"NO DIAL TONE", 5},
        {"BUSY", 6}, {"NO ANSWER", 7},  {"ABORT", 8},   {"WAITING", 9},
        {"NO", -1},  {"HELLO", -1},     {"ok", -1},     {" OK", -1},
    };
    for (const auto& [line, code] : cases) {
        CModemLineParser parser;
        auto lines = Parse(parser, std::string("\r\n") + line + "\r\n");
        ASSERT_EQ(lines.size(), 1u) << line;
        EXPECT_EQ(lines[0].kind, Result::Answer) << line;
        // An answer line's text leaves out its line ends.
        EXPECT_EQ(lines[0].text, line);
        EXPECT_EQ(lines[0].code, code) << line;
    }
}

TEST(ModemLineParser, InformationPrefixesGiveTheirCodes) {
    // "+CME ERROR: 3" still completes as an information line, with code -1.
    const std::pair<const char*, int> cases[] = {
        {"+CLIP: \"123\",129", 1}, {"+CREG: 1", 2},       {"+CRING: VOICE", 3},
        {"+CUSD: 0", 4},           {"+CME ERROR: 3", -1},
    };
    for (const auto& [line, code] : cases) {
        CModemLineParser parser;
        auto lines = Parse(parser, std::string("\r\n") + line + "\r\n");
        ASSERT_EQ(lines.size(), 1u) << line;
        EXPECT_EQ(lines[0].kind, Result::Info) << line;
        // Information text keeps its closing "\r\n", unlike answer text.
        EXPECT_EQ(lines[0].text, std::string(line) + "\r\n");
        EXPECT_EQ(lines[0].code, code) << line;
    }
}

TEST(ModemLineParser, CmglTakesTheMessageLineThatFollows) {
    CModemLineParser parser;
    // The "+CMGL" line closes only after four line ends, so the message line joins it; the blank
    // "\r\n" after it gives the two line ends that start the OK.
    auto lines = Parse(parser, "\r\n+CMGL: 1,0,,22\r\n0791A1B2C3\r\n\r\nOK\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, Result::Info);
    EXPECT_EQ(lines[0].code, CModemLineParser::kCmgl);
    EXPECT_EQ(lines[0].text, "+CMGL: 1,0,,22\r\n0791A1B2C3\r\n");
    EXPECT_EQ(lines[1].kind, Result::Answer);
    EXPECT_EQ(lines[1].code, CModemLineParser::kOk);
}

TEST(ModemLineParser, SequenceOfLinesAndPrompt) {
    CModemLineParser parser;
    // The closing "> " has no line end, yet completes as an answer with kPrompt.
    auto lines = Parse(parser,
                       "\r\nRING\r\n\r\n+CLIP: \"5551234\",129\r\n\r\nCONNECT 9600\r\n"
                       "\r\n> ");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].code, CModemLineParser::kRing);
    EXPECT_EQ(lines[1].kind, Result::Info);
    EXPECT_EQ(lines[1].code, CModemLineParser::kClip);
    EXPECT_EQ(lines[2].text, "CONNECT 9600");
    EXPECT_EQ(lines[3].kind, Result::Answer);
    EXPECT_EQ(lines[3].code, CModemLineParser::kPrompt);
}

TEST(ModemLineParser, NeedsTwoLineEndsBeforeALine) {
    CModemLineParser parser;
    // Text before the opening line ends (an echo, noise) is not a line.
    EXPECT_TRUE(Parse(parser, "at\rOK\r\n").empty());
    // The parser keeps its state between calls, so this OK is read once two line ends come before
    // it.
    auto lines = Parse(parser, "\r\nOK\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].code, CModemLineParser::kOk);

    // Reset clears the kept answer and again requires two line ends, so a bare "OK\r\n" gives
    // nothing.
    parser.Reset();
    EXPECT_EQ(parser.GetAnswerCode(), CModemLineParser::kUnknown);
    EXPECT_TRUE(parser.GetAnswerLine().empty());
    EXPECT_TRUE(Parse(parser, "OK\r\n").empty());
}

// A line without an end is kept only up to the cap: what a modem (or a device behind a direct
// line) sends costs no more memory than that, and the next line is read as ever.
TEST(ModemLineParser, ALongLineIsCut) {
    // A 1 MiB run of letters after no opening, an answer word and an information prefix: each kept
    // text is exactly the first cap characters, so even the information line loses its line ends,
    // and the OK after it is still found.
    const size_t cap = CModemLineParser::kMaxLineLength;
    const std::string letters(1 << 20, 'A');
    const struct {
        const char* opening;
        Result kind;
    } cases[] = {{"", Result::Answer}, {"OK", Result::Answer}, {"+CUSD: ", Result::Info}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening);
        CModemLineParser parser;
        auto lines = Parse(parser, std::string("\r\n") + c.opening + letters + "\r\n\r\nOK\r\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].kind, c.kind);
        EXPECT_EQ(lines[0].text, (c.opening + letters).substr(0, cap));
        EXPECT_EQ(lines[1].kind, Result::Answer);
        EXPECT_EQ(lines[1].text, "OK");
    }
}

}  // namespace
