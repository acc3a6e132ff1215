/*
 * Converts the station library's windows-1251 XML texts to UTF-8 and relabels the encoding that
 * their declaration names. It also cuts a caller's buffer at its first zero byte, and passes UTF-8
 * XML to the shared parser.
 */
#include "station/ServerText.h"

#include <tinyxml.h>

#include <algorithm>

#include "base/Cp1251.h"
#include "devices/XmlHelper.h"

std::string ServerXmlToUtf8(std::string_view cp1251) {
    std::string text = Cp1251ToUtf8(cp1251);
    if (text.rfind("<?xml", 0) != 0) {
        return text;
    }
    const size_t end = text.find('>');
    const size_t encoding = text.find("encoding", 0);
    if (end == std::string::npos || encoding == std::string::npos || encoding > end) {
        return text;
    }
    // The value ends at the same kind of quote that opened it, so single and double quotes both
    // work. An encoding whose quotes lie past the declaration's first '>' leaves the text
    // unchanged.
    const size_t open = text.find_first_of("\"'", encoding);
    if (open == std::string::npos || open > end) {
        return text;
    }
    const size_t close = text.find(text[open], open + 1);
    if (close == std::string::npos || close > end) {
        return text;
    }
    text.replace(open + 1, close - open - 1, "UTF-8");
    return text;
}

std::string_view TextInBuffer(std::span<const char> buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    return {buffer.data(), static_cast<size_t>(end - buffer.begin())};
}

bool ParseUtf8Xml(std::string_view text, TiXmlDocument& document) {
    XmlParseError error;
    return ParseXmlBytes(document, text, true, error);
}
