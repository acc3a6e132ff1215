#pragma once

#include <string>
#include <string_view>

// Splits what a modem says in command mode into answer lines ("OK", "CONNECT 9600", ...) and
// information lines ("+CREG: 1", ...), one character at a time. CR and LF end lines; a line
// starts after two line ends. An information line keeps its line ends, and "+CMGL" also takes
// the message line that follows it. A line is kept up to kMaxLineLength characters; the rest of
// a longer one is dropped, so that a line without an end costs no more.
class CModemLineParser {
public:
    enum class Result { None, Answer, Info };

    // Well above any line the modem code reads (an SMS line of "+CMGL" is the longest).
    static constexpr size_t kMaxLineLength = 4096;

    // Answer codes: the position of the first answer word that begins the line.
    static constexpr int kOk = 0;
    static constexpr int kConnect = 1;
    static constexpr int kRing = 2;
    static constexpr int kNoCarrier = 3;
    static constexpr int kError = 4;
    static constexpr int kNoDialTone = 5;
    static constexpr int kBusy = 6;
    static constexpr int kNoAnswer = 7;
    static constexpr int kAbort = 8;
    static constexpr int kWaiting = 9;
    static constexpr int kPrompt = 10;
    // Information codes: the position of the prefix that begins the line.
    static constexpr int kCmgl = 0;
    static constexpr int kClip = 1;
    static constexpr int kCreg = 2;
    static constexpr int kCring = 3;
    static constexpr int kCusd = 4;
    static constexpr int kUnknown = -1;

    // Code of the first answer word that begins the line; kUnknown when none does.
    static int AnswerCode(std::string_view line);
    // Code of the first information prefix that begins the line; kUnknown when none does.
    static int InfoCode(std::string_view line);

    // Takes one character; tells whether it completed an answer or an information line.
    Result Feed(char c);
    void Reset();

    const std::string& GetAnswerLine() const { return answerLine_; }
    int GetAnswerCode() const { return answerCode_; }
    const std::string& GetInfoLine() const { return infoLine_; }
    int GetInfoCode() const { return infoCode_; }

private:
    static constexpr int kLineEnds = 2;
    static constexpr int kCmglLineEnds = 4;

    void StartLine();
    // Adds the character while the line is shorter than the cap.
    void Append(char c);

    std::string line_;
    std::string answerLine_;
    int answerCode_ = kUnknown;
    std::string infoLine_;
    int infoCode_ = kUnknown;
    int state_ = 0;
    int lineEnds_ = 0;
    int closingLineEnds_ = kLineEnds;
};
