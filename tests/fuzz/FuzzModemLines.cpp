// What a modem says in command mode, one character at a time: every line ends up as an answer
// or an information line of a known code, or as neither.
#include "FuzzInput.h"
#include "channels/serial/ModemLineParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    CModemLineParser parser;
    while (input.Remaining() > 0) {
        switch (parser.Feed(static_cast<char>(input.Byte()))) {
            case CModemLineParser::Result::Answer:
                fuzz::Check(
                    parser.GetAnswerCode() == CModemLineParser::AnswerCode(parser.GetAnswerLine()),
                    "an answer line of another code", parser.GetAnswerLine());
                break;
            case CModemLineParser::Result::Info:
                fuzz::Check(
                    parser.GetInfoCode() == CModemLineParser::InfoCode(parser.GetInfoLine()),
                    "an information line of another code", parser.GetInfoLine());
                break;
            case CModemLineParser::Result::None:
                break;
        }
    }
    return 0;
}
