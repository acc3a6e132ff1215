#pragma once

#include <string>

class TiXmlDocument;

// The reasons of XML parse errors. The user is told a Russian reason whatever the locale; the
// parser's own text goes to the logs.

// A text that failed to parse: the reason as a user is told it, and the parser's own text with
// its error id and place, for a log (empty when the reason is not the parser's).
struct XmlParseError {
    std::string reason;
    std::string logText;
};

// The reason in Russian of a TinyXML error id (TiXmlDocument::ErrorId()), as a user is told it
// ("ошибка чтения закрывающего тега").
std::string XmlErrorText(int errorId);

// The error of a document whose parse failed: the Russian reason with the place the parser names
// ("ошибка чтения закрывающего тега (строка 6, позиция 5)"; no place when it names none), and
// for the log TinyXML's own text ("Error reading end tag. (TinyXML error 8, line 6, column 5)").
XmlParseError DescribeXmlParseError(const TiXmlDocument& document);
