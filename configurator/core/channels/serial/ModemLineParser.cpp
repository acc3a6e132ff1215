/*
 * Splits the modem's output into answer lines and information lines, one character at a time. Feed
 * is a small state machine. State 0 counts line ends until closingLineEnds_ of them open a line.
 * State 1 reads its first character: '>' is an answer at once, '+' starts an information line and
 * anything else an answer line. States 2 and 3 collect the line until enough line ends close it.
 * The codes are the index of the first matching prefix, or kUnknown.
 */
#include "channels/serial/ModemLineParser.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 11> kAnswerWords = {
    "OK",   "CONNECT",   "RING",  "NO CARRIER", "ERROR", "NO DIAL TONE",
    "BUSY", "NO ANSWER", "ABORT", "WAITING",    ">"};
constexpr std::array<std::string_view, 5> kInfoPrefixes = {"+CMGL", "+CLIP", "+CREG", "+CRING",
                                                           "+CUSD"};

template <size_t N>
int FirstPrefix(const std::array<std::string_view, N>& words, std::string_view line) {
    for (size_t i = 0; i < N; ++i) {
        // A prefix match: "CONNECT 9600" gives index 1 and "OKAY" gives 0. A line shorter than a
        // word never matches it, since substr stops at the line's end.
        if (line.substr(0, words[i].size()) == words[i]) {
            return static_cast<int>(i);
        }
    }
    return CModemLineParser::kUnknown;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

int CModemLineParser::AnswerCode(std::string_view line) {
    return FirstPrefix(kAnswerWords, line);
}

int CModemLineParser::InfoCode(std::string_view line) {
    return FirstPrefix(kInfoPrefixes, line);
}

void CModemLineParser::Reset() {
    line_.clear();
    answerLine_.clear();
    answerCode_ = kUnknown;
    infoLine_.clear();
    infoCode_ = kUnknown;
    state_ = 0;
    lineEnds_ = 0;
    closingLineEnds_ = kLineEnds;
}

void CModemLineParser::StartLine() {
    state_ = 1;
    lineEnds_ = 0;
    line_.clear();
}

void CModemLineParser::Append(char c) {
    // Characters past kMaxLineLength are dropped, but the line still closes and is reported.
    if (line_.size() < kMaxLineLength) {
        line_ += c;
    }
}

CModemLineParser::Result CModemLineParser::Feed(char c) {
    const bool lineEnd = IsLineEnd(c);
    switch (state_) {
        case 0:  // between lines: wait for the line ends that open the next one
            // Any other character resets the count, so only consecutive CR or LF characters open a
            // line.
            lineEnds_ = lineEnd ? lineEnds_ + 1 : 0;
            if (lineEnds_ >= closingLineEnds_) {
                StartLine();
            }
            return Result::None;
        case 1:  // first character of a line
            if (lineEnd) {
                // An empty line returns to counting, with this line end already counted.
                lineEnds_ = 1;
                state_ = 0;
                return Result::None;
            }
            line_ = c;
            if (c == '>') {
                answerLine_ = line_;
                answerCode_ = kPrompt;
                lineEnds_ = 0;
                state_ = 0;
                return Result::Answer;
            }
            state_ = c == '+' ? 2 : 3;
            return Result::None;
        case 2:  // information line, line ends included
            if (c == ':') {
                // After "+CMGL:" the information line stays open until kCmglLineEnds line ends;
                // "+CLIP:" brings the count back to kLineEnds.
                if (line_ == "+CMGL") {
                    closingLineEnds_ = kCmglLineEnds;
                } else if (line_ == "+CLIP") {
                    closingLineEnds_ = kLineEnds;
                }
            }
            // Line ends are kept in an information line's text, while an answer line leaves them
            // out.
            Append(c);
            if (lineEnd && ++lineEnds_ >= closingLineEnds_) {
                infoLine_ = line_;
                infoCode_ = InfoCode(line_);
                // The count returns to kLineEnds, and StartLine opens the next line with no line
                // ends needed before it.
                closingLineEnds_ = kLineEnds;
                StartLine();
                return Result::Info;
            }
            return Result::None;
        default:  // answer line
            if (!lineEnd) {
                lineEnds_ = 0;
                Append(c);
                return Result::None;
            }
            // A text character resets lineEnds_, so only consecutive line ends close an answer
            // line.
            if (++lineEnds_ >= closingLineEnds_) {
                answerLine_ = line_;
                answerCode_ = AnswerCode(line_);
                StartLine();
                return Result::Answer;
            }
            return Result::None;
    }
}
