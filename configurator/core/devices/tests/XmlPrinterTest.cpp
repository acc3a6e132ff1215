// The streaming printer: what it writes is what TinyXML's own printer writes, in UTF-8 and in
// windows-1251, piece by piece.
#include <gtest/gtest.h>

#include <string>

#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "devices/XmlPrinter.h"

namespace {

std::string PrintedByTinyXml(const TiXmlNode& node) {
    TiXmlPrinter printer;
    node.Accept(&printer);
    return std::string(printer.CStr(), printer.Size());
}

std::string PrintedByStream(const TiXmlNode& node, bool cp1251) {
    std::string text;
    CStringSink sink(text);
    CXmlStreamPrinter printer(sink, cp1251);
    node.Accept(&printer);
    sink.Flush();
    return text;
}

// A document of `items` listitems of a store, large enough to fill many of the sink's blocks.
std::string LargeStore(int items) {
    std::string text = "<?xml version=\"1.0\"  standalone='no'>\n<list name=\"Devices\">\n";
    for (int id = 1; id <= items; ++id) {
        text += "<listitem ID=\"" + std::to_string(id) + "\" Type=\"SPI.Irvak.R6\">";
        text += "<var name=\"Name\">Объект " + std::to_string(id) + "</var>";
        text += "<var name=\"Password\">a&amp;b &lt;" + std::to_string(id % 7) + "&gt;</var>";
        text += "<var name=\"257\"></var><var name=\"258\">0</var></listitem>\n";
    }
    return text + "</list>";
}

// Documents that take every form the printer knows, each read by TinyXML itself; none holds a
// character that windows-1251 lacks, so in windows-1251 the text is TinyXML's, converted.
TEST(XmlPrinterTest, PrintsEveryDocumentAsTinyXmlDoes) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"the store the program makes",
         "<?xml version=\"1.0\"  standalone='no'>\n"
         "<list name=\"Devices\">\n</list>"},
        {"entities in a text",
         "<a>x &amp; y &lt; z &gt; w &quot;q&quot; &apos;s&apos; &amp;#x41;</a>"},
        {"quotes in attribute values",
         "<a one='say \"hi\"' two=\"it's\" three='both &apos;\"' four=\"&lt;&amp;&gt;\" />"},
        {"control characters made by references", "<a b=\"&#x01;&#x09;\">&#x0A;x&#x0D;&#x1F;</a>"},
        {"a CDATA section alone and among others",
         "<a><![CDATA[ <raw> & \"text\" ]]></a><b>t<![CDATA[x]]><c/></b>"},
        {"comments, at the top and inside", "<!-- top --><a><!--inside & <b> --><b/></a>"},
        {"declarations in every form",
         "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?><a>"
         "<?xml version='2' ?><?xml encoding=\"x\"?></a>"},
        {"a declaration without values", "<?xml ?><a/>"},
        {"empty and nested elements",
         "<a><b/><c></c><d><e><f>deep</f></e><g x=\"1\" y=\"2\"/></d></a>"},
        {"text beside elements, with blanks", "<a>  one   two <b>three</b> four  five  </a>"},
        {"unknown nodes", "<!DOCTYPE list><?pi some data?><a><!ELEMENT a ANY><b/></a>"},
        {"Cyrillic right after entities", "<a b=\"&quot;Ж&amp;ё\">&lt;Ёлка&gt;Щ&#x09;я</a>"},
        {"Cyrillic names, values and texts",
         "<Устройства Имя=\"Щит №1 «Север»\"><Объект>Пульт — Ёлка</Объект></Устройства>"},
        {"a store larger than many blocks", LargeStore(3000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        document.Parse(c.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        ASSERT_FALSE(document.Error()) << document.ErrorDesc();
        const std::string expected = PrintedByTinyXml(document);
        EXPECT_EQ(PrintedByStream(document, false), expected);
        EXPECT_EQ(PrintedByStream(document, true), Utf8ToCp1251(expected));
    }
}

// Values that the program sets hold what no file gave them: a zero byte, an attribute name or a
// declaration's value that needs escaping. The printer writes them as TinyXML does.
TEST(XmlPrinterTest, PrintsSetValuesAsTinyXmlDoes) {
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", std::string("a\0b", 3), ""));
    TiXmlElement* element = document.InsertEndChild(TiXmlElement("a"))->ToElement();
    element->SetAttribute("n&m", std::string("x\0y\"z", 5));
    element->InsertEndChild(TiXmlText(std::string("t\0<u>", 5)));
    const std::string expected = PrintedByTinyXml(document);
    ASSERT_NE(expected.find("&#x00;"), std::string::npos) << expected;
    EXPECT_EQ(PrintedByStream(document, false), expected);
    EXPECT_EQ(PrintedByStream(document, true), expected);
}

// In windows-1251 a text or an attribute value writes a character that windows-1251 lacks, and
// U+0098, which it does not define, as a reference; names and comments, where a reference would
// not read back, their bytes.
TEST(XmlPrinterTest, Windows1251WritesWhatItLacksAsReferences) {
    const struct {
        const char* what;
        std::string value;
        std::string written;
    } cases[] = {
        {"Latin", "Zone 5", "Zone 5"},
        {"Russian", "Щит №1",
         "\xD9\xE8\xF2 \xB9"
         "1"},
        {"Kazakh", "ә", "&#x4D9;"},
        {"Chinese", "中文", "&#x4E2D;&#x6587;"},
        {"emoji", "🙂", "&#x1F642;"},
        {"the character of the byte 0x98", "a\xC2\x98z", "a&#x98;z"},
        {"bytes that are no UTF-8", "\xC3\x28", "?("},
        {"markup beside a reference", "a&b<ә>", "a&amp;b&lt;&#x4D9;&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlElement element("var");
        element.SetAttribute("name", c.value);
        element.InsertEndChild(TiXmlText(c.value));
        EXPECT_EQ(PrintedByStream(element, true),
                  "<var name=\"" + c.written + "\">" + c.written + "</var>\n");
    }
    // Names and comments keep their bytes: the byte 0x98 stays as it was read.
    TiXmlElement named("N\xC2\x98");
    named.SetAttribute("a\xC2\x98", "1");
    TiXmlComment comment;
    comment.SetValue("c\xC2\x98 ә");
    named.InsertEndChild(comment);
    EXPECT_EQ(PrintedByStream(named, true), "<N\x98 a\x98=\"1\">\n    <!--c\x98 ?-->\n</N\x98>\n");
}

// A CDATA section keeps its characters: one that cannot hold its text as it is (a character the
// file's encoding lacks there, "]]>" that would end it, a CR that a read makes a line feed) is
// written as an escaped text in its place. One that can is written as TinyXML writes it.
TEST(XmlPrinterTest, ACdataSectionThatCannotHoldItsTextIsWrittenAsAText) {
    const struct {
        const char* what;
        std::string text;
        bool cp1251;
        std::string written;  // between the element's lines
    } cases[] = {
        {"Russian in windows-1251", "Офис <1>", true, "<![CDATA[\xCE\xF4\xE8\xF1 <1>]]>"},
        {"a character windows-1251 lacks", "Офис ә", true, "\xCE\xF4\xE8\xF1 &#x4D9;"},
        {"U+0098 in windows-1251", "a\xC2\x98", true, "a&#x98;"},
        {"the same in UTF-8", "Офис ә \xC2\x98", false, "<![CDATA[Офис ә \xC2\x98]]>"},
        {"its end in its text", "a]]>b", false, "a]]&gt;b"},
        {"a CR", "a\rb", false, "a&#x0D;b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiXmlText text(c.text);
        text.SetCDATA(true);
        TiXmlElement element("var");
        element.InsertEndChild(text);
        EXPECT_EQ(PrintedByStream(element, c.cp1251), "<var>\n    " + c.written + "\n</var>\n");
        EXPECT_EQ(PrintsAsCdata(c.text, c.cp1251), c.written.starts_with("<![CDATA["));
    }
    // Written as a text beside another text, it would read back as a part of one.
    TiXmlElement mixed("var");
    TiXmlText cdata("a ә");
    cdata.SetCDATA(true);
    mixed.InsertEndChild(cdata);
    mixed.InsertEndChild(TiXmlText("b"));
    mixed.InsertEndChild(cdata);
    EXPECT_EQ(PrintedByStream(mixed, true),
              "<var>\n    a &#x4D9;\n    <!---->\n    b\n    <!---->\n    a &#x4D9;\n</var>\n");
    // At document level, where no text may stand, a CDATA section stays one, as it was read.
    TiXmlDocument document;
    TiXmlText text("a\xC2\x98 ә");
    text.SetCDATA(true);
    document.InsertEndChild(text);
    document.InsertEndChild(TiXmlElement("list"));
    EXPECT_EQ(PrintedByStream(document, true), "<![CDATA[a\x98 ?]]>\n<list />\n");
}

}  // namespace
