// Why an XML file does not load: a Russian reason for the user whatever the locale, the parser's
// own text for the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <set>
#include <string>

#include "TempFolder.h"
#include "devices/XmlHelper.h"

namespace {

bool HasLatinLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Every error id of the parser has a reason of its own, also those that no file causes (opening
// a file, which the helper does itself, or a document added inside another).
TEST(XmlParseErrorsTest, EveryParserErrorHasItsOwnRussianReason) {
    std::set<std::string> reasons;
    for (int id = TiXmlBase::TIXML_ERROR; id < TiXmlBase::TIXML_ERROR_STRING_COUNT; ++id) {
        SCOPED_TRACE(id);
        const std::string reason = XmlErrorText(id);
        EXPECT_FALSE(HasLatinLetter(reason)) << reason;
        EXPECT_NE(reason, "ошибка разбора " + std::to_string(id)) << "no reason of its own";
        reasons.insert(reason);
    }
    EXPECT_EQ(reasons.size(), static_cast<size_t>(TiXmlBase::TIXML_ERROR_STRING_COUNT - 1));
    EXPECT_EQ(XmlErrorText(TiXmlBase::TIXML_ERROR_READING_END_TAG),
              "ошибка чтения закрывающего тега");
    EXPECT_EQ(XmlErrorText(TiXmlBase::TIXML_ERROR_PARSING_CDATA),
              "ошибка разбора раздела символьных данных");
    EXPECT_EQ(XmlErrorText(42), "ошибка разбора 42");
}

// One file for each way a file can fail to parse, each read from disk: the reason names the line
// and position where the parser gives them, and the log gets the parser's own words.
TEST(XmlParseErrorsTest, EachBrokenFileIsToldInRussianWithItsPlace) {
    std::setlocale(LC_ALL, "C");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
        const char* logged;  // "" when the reason is neither the parser's nor the system's
    };
    // The system's texts of a file that is no text.
    const char* kZeroByte = "zero byte in text (errno -1002)";
    const char* kUtf16 = "text in UTF-16 (errno -1001)";
    const Case cases[] = {
        {"cut short in an end tag",
         "<?xml version=\"1.0\" ?>\n<list name=\"Devices\">\n"
         "    <listitem ID=\"1\" Type=\"SPI.TEST.01\">\n"
         "        <var name=\"Name\">Склад</var>\n    </listitem>\n</li",
         "ошибка чтения закрывающего тега (строка 6, позиция 1)",
         "Error reading end tag. (TinyXML error 8, line 6, column 1)"},
        {"end tag of another element", "<list>\n<var name=\"a\">1</vra>\n</list>\n",
         "ошибка чтения закрывающего тега (строка 2, позиция 16)",
         "Error reading end tag. (TinyXML error 8, line 2, column 16)"},
        {"empty", "", "документ пуст или начинается не с тега",
         "Error document empty. (TinyXML error 12, line 0, column 0)"},
        {"text at the top level", "Список устройств\n<list/>\n",
         "документ пуст или начинается не с тега",
         "Error document empty. (TinyXML error 12, line 0, column 0)"},
        {"cut short after an element name", "<list>\n<listitem",
         "не удалось прочитать имя элемента (строка 2, позиция 2)",
         "Failed to read Element name (TinyXML error 4, line 2, column 2)"},
        {"cut short in a value", "<list>\n<var name=\"Name\">Скла",
         "ошибка чтения содержимого элемента",
         "Error reading Element value. (TinyXML error 5, line 0, column 0)"},
        {"attribute without a value", "<list>\n<var name/>\n</list>\n",
         "ошибка чтения атрибутов (строка 2, позиция 10)",
         "Error reading Attributes. (TinyXML error 6, line 2, column 10)"},
        {"attribute twice", "<list>\n<var name=\"a\" name=\"b\">1</var>\n</list>\n",
         "ошибка разбора элемента (строка 2, позиция 15)",
         "Error parsing Element. (TinyXML error 3, line 2, column 15)"},
        {"bad empty-element tag", "<list>\n<var name=\"a\"/ >\n</list>\n",
         "ошибка в теге пустого элемента (строка 2, позиция 15)",
         "Error: empty tag. (TinyXML error 7, line 2, column 15)"},
        {"comment without an end", "<list>\n<!-- без конца\n</list>\n",
         "ошибка чтения содержимого элемента",
         "Error reading Element value. (TinyXML error 5, line 0, column 0)"},
        {"character data without an end", "<list>\n<![CDATA[x]>\n</list>\n",
         "ошибка чтения содержимого элемента",
         "Error reading Element value. (TinyXML error 5, line 0, column 0)"},
        {"unknown construct without an end", "<list>\n<!x\n</list\n",
         "ошибка чтения содержимого элемента",
         "Error reading Element value. (TinyXML error 5, line 0, column 0)"},
        // TinyXML takes these for a declaration or a comment running to the end: no element.
        {"declaration without an end", "<?xml version=\"1.0\"\n<list/>\n", "нет ни одного элемента",
         ""},
        {"comment at the top without an end", "<!-- без конца\n<list/>\n", "нет ни одного элемента",
         ""},
        // A zero byte ends the text the parser reads, and the file is refused as no text: its
        // place is counted as the parser counts places in a UTF-8 text, a character (of UTF-8, or a
        // byte of windows-1251) as one position, a tab to the next multiple of 4, and CR LF, CR and
        // LF each end a line.
        {"zero byte", std::string("<list>\0</list>", 14),
         "в тексте нулевой байт (строка 1, позиция 7)", kZeroByte},
        {"zero byte after Cyrillic and a tab",
         "<list>\r\n\t<var name=\"Имя\">Склад" + std::string(1, '\0') + "</var>\r\n</list>\r\n",
         "в тексте нулевой байт (строка 2, позиция 26)", kZeroByte},
        {"zero byte after every kind of line end", "<list>\r\r\n\n<a>" + std::string(1, '\0'),
         "в тексте нулевой байт (строка 4, позиция 4)", kZeroByte},
        {"zero byte after windows-1251 bytes in a UTF-8 text",
         "<list>\n<a>\xD1\xEA\xEB\xE0\xE4" + std::string(1, '\0'),
         "в тексте нулевой байт (строка 2, позиция 9)", kZeroByte},
        {"zero byte in a windows-1251 text",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>\xD1\xEA\xEB\xE0\xE4" +
             std::string(1, '\0'),
         "в тексте нулевой байт (строка 2, позиция 9)", kZeroByte},
        {"zero byte after a byte order mark", "\xEF\xBB\xBF<list>" + std::string(1, '\0'),
         "в тексте нулевой байт (строка 1, позиция 7)", kZeroByte},
        {"zero byte first", std::string(1, '\0') + "<list/>",
         "в тексте нулевой байт (строка 1, позиция 1)", kZeroByte},
        // A byte order mark of UTF-16, in either order, however the rest reads.
        {"UTF-16 LE", std::string("\xFF\xFE<\0l\0i\0s\0t\0/\0>\0", 16),
         "файл в кодировке UTF-16, она не поддерживается", kUtf16},
        {"UTF-16 BE", std::string("\xFE\xFF\0<\0l\0i\0s\0t\0/\0>", 16),
         "файл в кодировке UTF-16, она не поддерживается", kUtf16},
        {"UTF-16 byte order mark before plain text", "\xFF\xFE<list/>",
         "файл в кодировке UTF-16, она не поддерживается", kUtf16},
        // Without the mark, a document that opens "<?" in UTF-16, in either order.
        {"UTF-16 LE without its mark", std::string("<\0?\0x\0m\0l\0 \0?\0>\0<\0l\0/\0>\0", 24),
         "файл в кодировке UTF-16, она не поддерживается", kUtf16},
        {"UTF-16 BE without its mark", std::string("\0<\0?\0x\0m\0l\0 \0?\0>\0<\0l\0/\0>", 24),
         "файл в кодировке UTF-16, она не поддерживается", kUtf16},
        // Anything else with a zero byte near its start is told by the place of that byte.
        {"UTF-16 LE of an element without the mark", std::string("<\0l\0/\0>\0", 8),
         "в тексте нулевой байт (строка 1, позиция 2)", kZeroByte},
        // A character reference that names no character, where a text or a value reads it, is
        // told by its place as the parser counts places.
        {"a surrogate in a text", "<list>\n\t<var name=\"Имя\">Оф&#xD800;ис</var>\n</list>\n",
         "ссылка на несуществующий символ (строка 2, позиция 23)",
         "Character reference &#xD800; names no character"},
        {"a surrogate in a windows-1251 text",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<a>\xCE\xF4&#57343;</a>",
         "ссылка на несуществующий символ (строка 2, позиция 6)",
         "Character reference &#57343; names no character"},
        {"above U+10FFFF in an attribute value", "<list>\n<var name=\"&#x110000;\"/></list>",
         "ссылка на несуществующий символ (строка 2, позиция 12)",
         "Character reference &#x110000; names no character"},
        {"zero in a declaration", "<?xml version=\"1&#0;\"?><list/>",
         "ссылка на несуществующий символ (строка 1, позиция 17)",
         "Character reference &#0; names no character"},
        {"many digits", "<a>&#x000000000000000000110000;</a>",
         "ссылка на несуществующий символ (строка 1, позиция 4)",
         "Character reference &#x000000000000000000110... names no character"},
    };
    testsupport::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlHelper document;
        // A file that is no text is refused, with the system's text of it for the log.
        const bool noText =
            std::string_view(c.logged) == kZeroByte || std::string_view(c.logged) == kUtf16;
        EXPECT_EQ(document.LoadXmlFile(temp.Write("broken.xml", c.bytes)),
                  noText ? XmlLoadResult::kRefused : XmlLoadResult::kUnreadable);
        EXPECT_EQ(document.GetLoadError(), c.reason);
        // Russian, but for the name of an encoding.
        std::string reason = document.GetLoadError();
        if (const size_t at = reason.find("UTF-16"); at != std::string::npos) {
            reason.erase(at, 6);
        }
        EXPECT_FALSE(HasLatinLetter(reason));
        EXPECT_EQ(document.GetLoadLogText(), c.logged);
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
    // A later load carries nothing of an earlier failure.
    CXmlHelper document;
    ASSERT_EQ(document.LoadXmlFile(temp.Write("broken.xml", "<list>")), XmlLoadResult::kUnreadable);
    EXPECT_FALSE(document.GetLoadLogText().empty());
    EXPECT_EQ(document.LoadXmlFile(temp.File("none.xml")), XmlLoadResult::kMissing);
    EXPECT_EQ(document.GetLoadError(), "");
    EXPECT_EQ(document.GetLoadLogText(), "");
}

}  // namespace
