#pragma once

#include <string>
#include <string_view>

class TiXmlDocument;

// The reasons of XML parse errors. The user is told a Russian reason whatever the locale; the
// parser's own text goes to the logs.

// A text that failed to parse: the reason as a user is told it, and the parser's own text with
// its error id and place, for a log (empty when the reason is not the parser's).
struct XmlParseError {
    std::string reason;
    std::string logText;
    // An errno-like code of base/SystemErrors.h when the bytes are no text at all (a zero byte),
    // else 0.
    int notTextError = 0;
};

// The reason in Russian of a TinyXML error id (TiXmlDocument::ErrorId()), as a user is told it
// ("ошибка чтения закрывающего тега").
std::string XmlErrorText(int errorId);

// The error of a document whose parse failed: the Russian reason with the place the parser names
// ("ошибка чтения закрывающего тега (строка 6, позиция 5)"; no place when it names none), and
// for the log TinyXML's own text ("Error reading end tag. (TinyXML error 8, line 6, column 5)").
XmlParseError DescribeXmlParseError(const TiXmlDocument& document);

// The error of a zero byte, where the text the parser reads ends, with its place as the parser
// counts places in `before`, the parser's text (UTF-8) up to it (TextPlace of
// base/TextFileBytes.h with the parser's `tabSize`; a UTF-8 byte order mark at the start takes
// none): "в тексте нулевой байт (строка 2, позиция 7)". No parser's text; the code
// kZeroByteTextError.
XmlParseError DescribeZeroByte(std::string_view before, int tabSize);

// The error of a numeric character reference that names no character (zero, a surrogate, a
// number above U+10FFFF) where the parser reads it, with its place as for a zero byte (`before`,
// the parser's text up to it): "ссылка на несуществующий символ (строка 2, позиция 7)"; for the
// log "Character reference &#xD800; names no character".
XmlParseError DescribeBadReference(std::string_view before, std::string_view reference,
                                   int tabSize);
