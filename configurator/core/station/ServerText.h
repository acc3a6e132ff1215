#pragma once

#include <span>
#include <string>
#include <string_view>

class TiXmlDocument;

// The station client library speaks windows-1251; inside the program every text is UTF-8. These
// convert at that boundary.

// An XML text of the library as UTF-8. Its declaration, when it names an encoding, then names
// UTF-8, so that no later reader converts the text a second time.
std::string ServerXmlToUtf8(std::string_view cp1251);

// The text a library wrote into a caller's buffer: the bytes before the first zero byte (all of
// them when there is none).
std::string_view TextInBuffer(std::span<const char> buffer);

// Parses a UTF-8 XML text whatever its declaration says; false (and an empty document) when it
// holds a zero byte or does not parse, so that no text is half read. Bytes that are no UTF-8 are
// taken as windows-1251 characters.
bool ParseUtf8Xml(std::string_view text, TiXmlDocument& document);
