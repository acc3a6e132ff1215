/*
 * Turns XML parse failures into an XmlParseError: a Russian reason for the user, with a place
 * added when one is known, plus a text for the log. DescribeXmlParseError looks up a TinyXML
 * document's error id through XmlErrorText and puts TinyXML's own description in the log text.
 * DescribeZeroByte and DescribeBadReference describe faults found outside the parser. Both work
 * out the place from the text before the fault through ParserTextPlace, so that the place matches
 * how the parser counts.
 */
#include "devices/XmlParseErrors.h"

#include <tinyxml.h>

#include <unordered_map>

#include "base/Cp1251.h"
#include "base/SystemErrors.h"
#include "base/TextFileBytes.h"

std::string XmlErrorText(int errorId) {
    // Function-local static, so the table is built once, on the first call.
    static const std::unordered_map<int, const char*> kReasons = {
        {TiXmlBase::TIXML_ERROR, "ошибка разбора"},
        {TiXmlBase::TIXML_ERROR_OPENING_FILE, "не удалось открыть файл"},
        {TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, "ошибка разбора элемента"},
        {TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME, "не удалось прочитать имя элемента"},
        {TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE, "ошибка чтения содержимого элемента"},
        {TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES, "ошибка чтения атрибутов"},
        {TiXmlBase::TIXML_ERROR_PARSING_EMPTY, "ошибка в теге пустого элемента"},
        {TiXmlBase::TIXML_ERROR_READING_END_TAG, "ошибка чтения закрывающего тега"},
        {TiXmlBase::TIXML_ERROR_PARSING_UNKNOWN, "ошибка разбора неизвестной конструкции"},
        {TiXmlBase::TIXML_ERROR_PARSING_COMMENT, "ошибка разбора комментария"},
        {TiXmlBase::TIXML_ERROR_PARSING_DECLARATION, "ошибка разбора объявления"},
        {TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, "документ пуст или начинается не с тега"},
        {TiXmlBase::TIXML_ERROR_EMBEDDED_NULL, "нулевой байт или неожиданный конец данных"},
        {TiXmlBase::TIXML_ERROR_PARSING_CDATA, "ошибка разбора раздела символьных данных"},
        {TiXmlBase::TIXML_ERROR_DOCUMENT_TOP_ONLY, "документ может быть только корнем"},
    };
    auto found = kReasons.find(errorId);
    // An id missing from the table still yields a reason: the generic one followed by the id's
    // number.
    return found != kReasons.end() ? std::string(found->second)
                                   : "ошибка разбора " + std::to_string(errorId);
}

XmlParseError DescribeXmlParseError(const TiXmlDocument& document) {
    XmlParseError error;
    error.reason = XmlErrorText(document.ErrorId());
    // For some errors, such as a text that ends inside an element, TinyXML names no place (row 0).
    if (document.ErrorRow() > 0) {
        error.reason += PlaceText(document.ErrorRow(), document.ErrorCol());
    }
    // The log text names the row and column even when the row is 0 and the user's reason shows no
    // place.
    error.logText = std::string(document.ErrorDesc()) + " (TinyXML error " +
                    std::to_string(document.ErrorId()) + ", line " +
                    std::to_string(document.ErrorRow()) + ", column " +
                    std::to_string(document.ErrorCol()) + ")";
    return error;
}

namespace {

// Where a place in the parser's text lies, as the parser counts places: a UTF-8 byte order mark at
// the start takes none.
std::string ParserTextPlace(std::string_view before, int tabSize) {
    // The parser does not count a leading byte order mark, so it is dropped here to keep columns
    // in step with the parser's own.
    if (before.starts_with(kUtf8ByteOrderMark)) {
        before.remove_prefix(kUtf8ByteOrderMark.size());
    }
    return TextPlace(before, tabSize);
}

// A reference as long as a user may want to read it.
constexpr size_t kShownReferenceLength = 24;

}  // namespace

XmlParseError DescribeZeroByte(std::string_view before, int tabSize) {
    // The log text stays empty because the parser produced no text of its own, and notTextError
    // carries the code.
    return {SystemErrorText(kZeroByteTextError) + ParserTextPlace(before, tabSize), "",
            kZeroByteTextError};
}

XmlParseError DescribeBadReference(std::string_view before, std::string_view reference,
                                   int tabSize) {
    std::string shown(CutUtf8(reference, kShownReferenceLength));
    // The ellipsis is added only when CutUtf8 actually shortened the reference.
    if (reference.size() > shown.size()) {
        shown += "...";
    }
    // notTextError stays 0 because these bytes are text, only a reference in them is bad.
    return {"ссылка на несуществующий символ" + ParserTextPlace(before, tabSize),
            "Character reference " + shown + " names no character", 0};
}
