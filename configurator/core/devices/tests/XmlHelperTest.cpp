// The XML helper: vars, text encoding and loading.
#include <gtest/gtest.h>

#include <string>

#include "FileConditions.h"
#include "TempFolder.h"
#include "base/Cp1251.h"
#include "devices/XmlHelper.h"

namespace {

// Loads the bytes, expects `value` in var N, saves, and expects the saved text to be valid UTF-8
// that loads to the same value and saves to the same text.
void ExpectValueSurvivesASave(const std::string& bytes, const std::string& value) {
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(bytes)) << document.GetLoadError();
    std::string read;
    ReadXmlVar(document.GetList(), "N", read);
    EXPECT_EQ(read, value);
    const std::string saved = document.ToXmlText();
    std::string repaired = saved;
    EXPECT_FALSE(RepairUtf8(repaired)) << saved;
    CXmlHelper again;
    ASSERT_TRUE(again.ParseXmlText(saved)) << again.GetLoadError() << "\n" << saved;
    ReadXmlVar(again.GetList(), "N", read);
    EXPECT_EQ(read, value) << saved;
    EXPECT_EQ(again.IsWindows1251(), document.IsWindows1251()) << saved;
    EXPECT_EQ(again.ToXmlText(), saved);
}

TEST(XmlHelperTest, DefaultTextIsAnEmptyListWithoutEncoding) {
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(std::string(kDefaultStoreText)));
    ASSERT_NE(document.GetList(), nullptr);
    EXPECT_EQ(document.GetList()->FirstChild(), nullptr);
    EXPECT_FALSE(document.IsWindows1251());
    EXPECT_EQ(document.ToXmlText(),
              "<?xml version=\"1.0\" standalone=\"no\" ?>\n<list name=\"Devices\" />\n");
}

TEST(XmlHelperTest, WriteXmlVarUpdatesTheFirstMatchAndAppendsOtherwise) {
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(
        "<list><listitem ID=\"1\"><var name=\"A\">1</var><var name=\"B\"/>"
        "<var name=\"A\">2</var><var name=\"C\"><x/></var></listitem></list>"));
    TiXmlElement* item = document.GetList()->FirstChildElement();
    WriteXmlVar(item, "A", "a & <b> \"c\"");
    WriteXmlVar(item, "B", "");
    WriteXmlVar(item, "C", "c");
    WriteXmlVar(item, "D", "Ж");
    WriteXmlVar(item, "a", "lower");  // names are compared exactly
    EXPECT_EQ(document.ToXmlText(),
              "<list>\n"
              "    <listitem ID=\"1\">\n"
              "        <var name=\"A\">a &amp; &lt;b&gt; &quot;c&quot;</var>\n"
              "        <var name=\"B\"></var>\n"
              "        <var name=\"A\">2</var>\n"
              "        <var name=\"C\">\n"
              "            c\n"
              "            <x />\n"
              "        </var>\n"
              "        <var name=\"D\">Ж</var>\n"
              "        <var name=\"a\">lower</var>\n"
              "    </listitem>\n"
              "</list>\n");
    std::string value;
    ASSERT_TRUE(ReadXmlVar(item, "A", value));
    EXPECT_EQ(value, "a & <b> \"c\"");
    ASSERT_TRUE(ReadXmlVar(item, "B", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(ReadXmlVar(item, "Z", value));
    int id = 0;
    ASSERT_TRUE(GetXmlItemId(item, id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(GetXmlItemId(document.GetList(), id));
}

// A windows-1251 document holds its texts as UTF-8 and writes them back in windows-1251: a
// character that windows-1251 lacks as a character reference, which reads back as that
// character, so that no character is lost and the file stays windows-1251 and well-formed.
TEST(XmlHelperTest, AWindows1251DocumentLosesNoCharacter) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" ?>\n";
    const std::string stored =
        declaration + "<list>\n    <var name=\"N\">" + Utf8ToCp1251("Пульт") + "</var>\n</list>\n";
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(stored));
    EXPECT_TRUE(document.IsWindows1251());
    std::string value;
    ASSERT_TRUE(ReadXmlVar(document.GetList(), "N", value));
    EXPECT_EQ(value, "Пульт");
    EXPECT_EQ(document.ToXmlText(), stored) << "read and written back byte for byte";

    const struct {
        const char* what;
        std::string text;
        std::string written;  // between the var's tags
    } cases[] = {
        {"Latin", "Zone 5", "Zone 5"},
        {"Russian", "Щит №1 «Север»", Utf8ToCp1251("Щит №1 «Север»")},
        {"Kazakh", "Әлия", "&#x4D8;" + Utf8ToCp1251("лия")},
        {"Chinese", "中文 Z", "&#x4E2D;&#x6587; Z"},
        {"emoji", "Пост 🙂", Utf8ToCp1251("Пост ") + "&#x1F642;"},
        {"markup beside a reference", "a&b<ә>", "a&amp;b&lt;&#x4D9;&gt;"},
        {"a reference's own text", "&#x4D9;", "&amp;#x4D9;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteXmlVar(document.GetList(), "N", c.text);
        ASSERT_TRUE(ReadXmlVar(document.GetList(), "N", value));
        EXPECT_EQ(value, c.text);
        const std::string written = document.ToXmlText();
        EXPECT_EQ(written,
                  declaration + "<list>\n    <var name=\"N\">" + c.written + "</var>\n</list>\n");
        CXmlHelper again;
        ASSERT_TRUE(again.ParseXmlText(written)) << again.GetLoadError();
        ASSERT_TRUE(ReadXmlVar(again.GetList(), "N", value));
        EXPECT_EQ(value, c.text);
        EXPECT_EQ(again.ToXmlText(), written);
    }

    // A UTF-8 document writes every character as it is.
    CXmlHelper utf8;
    ASSERT_TRUE(utf8.ParseXmlText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><list/>"));
    EXPECT_FALSE(utf8.IsWindows1251());
    WriteXmlVar(utf8.GetList(), "N", "Әлия 中文");
    EXPECT_NE(utf8.ToXmlText().find(">Әлия 中文<"), std::string::npos);
}

// Bytes that are no UTF-8 in a document read as UTF-8 become windows-1251 characters before
// TinyXML sees them, so what loads is valid UTF-8 and its save loads to the same values.
TEST(XmlHelperTest, BytesThatAreNoUtf8AreTakenAsWindows1251) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string bytes;
        std::string value;  // of var N
    };
    const Case cases[] = {
        {"Cyrillic of a windows-1251 editor",
         "<list><var name=\"N\">" + Utf8ToCp1251("Дом") + "</var></list>", "Дом"},
        {"lead byte before an end tag", "<list><var name=\"N\">a\xC2</var></list>", "aВ"},
        {"lead byte before a closing quote", "<list><var name=\"N\xC2\">1</var></list>", ""},
        {"cut three-byte character", "<list><var name=\"N\">\xE2\x82</var></list>", "в‚"},
        {"overlong form", "<list><var name=\"N\">\xC0\xAF</var></list>", "АЇ"},
        {"lead byte in the declaration after a byte order mark",
         bom + "<?xml version=\"1.0\" encoding=\"UTF-8\xC2\"?><list><var name=\"N\">1</var></list>",
         "1"},
        {"character reference read as the character it names",
         "<list><var name=\"N\">&#200;&#x4D9;</var></list>", "Èә"},
        {"windows-1251 bytes after line ends: written over the bytes read, then apart",
         "<list>\r\n\r\n<var name=\"N\">\xC0\xC1\xC2\xC3</var></list>", "АБВГ"},
        {"UTF-8 stays",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><list><var name=\"N\">Щит №1</var></list>",
         "Щит №1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectValueSurvivesASave(c.bytes, c.value);
    }
    CXmlHelper quoted;
    ASSERT_TRUE(quoted.ParseXmlText(cases[2].bytes));
    EXPECT_STREQ(quoted.GetList()->FirstChildElement()->Attribute("name"), "NВ");
}

// What TinyXML makes of references, stray '&'s and quotes in declarations is given the form its
// next read gives, so a save never changes a value or breaks the file.
TEST(XmlHelperTest, ValuesThatReferencesMakeReadBackTheSame) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string value;  // of var N
    };
    const Case cases[] = {
        {"stray ampersand between blanks", "<list><var name=\"N\">a & b</var></list>", "a b"},
        {"blanks made by references", "<list><var name=\"N\">&#x20;a&#32;&#32;b&#x20;</var></list>",
         "a b"},
        {"text of a reference to white space alone", "<list><var name=\"N\">&#x0A;</var></list>",
         ""},
        {"byte order mark made by a reference",
         "<?xml version=\"1.0\"?><list><var name=\"N\">&#xFEFF;a</var></list>", "a"},
        {"line feed made by a reference stays", "<list><var name=\"N\">a&#x0A;b</var></list>",
         "a\nb"},
        {"quote in the declaration",
         "<?xml version=\"1&quot;\" encoding=\"windows-1251&quot;\"?><list><var name=\"N\">x</var>"
         "</list>",
         "x"},
        {"double quote in a single-quoted declaration value",
         "<?xml version=\"1.0\" standalone='n\"o'?><list><var name=\"N\">x</var></list>", "x"},
        {"declaration inside the list",
         "<list><?xml version='1\"' ?><var name=\"N\">x</var></list>", "x"},
        {"reference left open in the declaration",
         "<?xml version=&#x0A standalone=\"no\" ?><list><var name=\"N\">a;b</var></list>", "a;b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectValueSurvivesASave(c.bytes, c.value);
    }
}

// The encoding is decided once, when the text is read, by its first declaration as the document
// will print it, and the save is written in it: the saved text is read in the same encoding, to
// the same values. A windows-1251 document never writes a byte windows-1251 does not define.
TEST(XmlHelperTest, TheEncodingIsDecidedOnceByTheDeclarationAsItPrints) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string item = "<list><var name=\"N\">\xC2\xB2 \xCF\xA8\xD2\xD0</var></list>";
    const struct {
        const char* what;
        std::string bytes;
        bool cp1251;
        std::string value;  // of var N
    } cases[] = {
        {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + item, true,
         "ВІ ПЁТР"},
        {"cp-1251", "<?xml encoding='cp-1251'?>" + item, true, "ВІ ПЁТР"},
        {"a name made by a reference",
         "<?xml version=\"1.0\" encoding=\"windows&#x2D;1251\"?>" + item, true, "ВІ ПЁТР"},
        {"a quote that prints as '_'", "<?xml version=\"1.0\" encoding='windows\"1251'?>" + item,
         true, "ВІ ПЁТР"},
        {"a line end that prints as '_'",
         "<?xml version=\"1.0\" encoding=\"windows\r\n1251\"?>" + item, true, "ВІ ПЁТР"},
        {"a name that prints otherwise",
         "<?xml version=\"1.0\" encoding=\"windows-1251&quot;\"?>" + item, false, "² ϨТР"},
        {"a reference to a character of no name",
         "<?xml version=\"1.0\" encoding=\"cp1251&#x100;\"?>" + item, false, "² ϨТР"},
        {"after two byte order marks and white space",
         bom + bom + " \n<?xml version=\"1.0\" encoding=\"CP1251\"?>" + item, true, "ВІ ПЁТР"},
        {"after marks of UTF-8 between comments",
         bom + "<!-- a -->" + bom + "\xEF\xBF\xBE<!x><?xml encoding=\"cp1251\"?>" + item, true,
         "ВІ ПЁТР"},
        {"a mark that only UTF-8 skips before the name, which is then written as UTF-8",
         "<?xml version=\"1.0\" \xEF\xBF\xBE"
         "encoding=\"cp1251\"?>" +
             item,
         false, "² ϨТР"},
        {"after the list", item + "<?xml version=\"1.0\" encoding=\"cp1251\"?>", false, "² ϨТР"},
        {"no declaration", item, false, "² ϨТР"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlHelper document;
        ASSERT_TRUE(document.ParseXmlText(c.bytes)) << document.GetLoadError();
        EXPECT_EQ(document.IsWindows1251(), c.cp1251);
        std::string value;
        ReadXmlVar(document.GetList(), "N", value);
        EXPECT_EQ(value, c.value);
        WriteXmlVar(document.GetList(), "N", value + " Әлия \xC2\x98");
        const std::string saved = document.ToXmlText();
        CXmlHelper again;
        ASSERT_TRUE(again.ParseXmlText(saved)) << again.GetLoadError() << "\n" << saved;
        EXPECT_EQ(again.IsWindows1251(), c.cp1251) << saved;
        ReadXmlVar(again.GetList(), "N", value);
        EXPECT_EQ(value, c.value + " Әлия \xC2\x98") << saved;
        if (c.cp1251) {
            EXPECT_EQ(saved.find('\x98'), std::string::npos) << saved;
        }
        if (std::string_view(c.what).starts_with("a mark")) {
            EXPECT_TRUE(saved.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")) << saved;
        }
    }
    // A document that fails to read forgets the encoding of the one before.
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(cases[0].bytes));
    EXPECT_FALSE(document.ParseXmlText("<?xml encoding=\"cp1251\"?><list>"));
    EXPECT_FALSE(document.IsWindows1251());
}

// Read as UTF-8, then written in windows-1251 under its declaration, this text saved into one
// that did not parse: a character of its attribute's name became a reference. Read as
// windows-1251, as its declaration says, it is written back byte for byte.
TEST(XmlHelperTest, ANameFromWindows1251BytesIsWrittenBackAsItWasRead) {
    const std::string bytes =
        "\xEF\xBB\xBF\xEF\xBB\xBF<?xmlencoding=\"windows-1251\"><listitem \xDF\xAA=></listitem>";
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(bytes)) << document.GetLoadError();
    EXPECT_TRUE(document.IsWindows1251());
    const TiXmlAttribute* attribute = document.RootElement()->FirstAttribute();
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->NameTStr(), "ЯЄ");
    const std::string saved = document.ToXmlText();
    EXPECT_EQ(saved,
              "\xEF\xBB\xBF<?xml encoding=\"windows-1251\" ?>\n<listitem \xDF\xAA=\"\" />\n");
    CXmlHelper again;
    ASSERT_TRUE(again.ParseXmlText(saved)) << again.GetLoadError();
    EXPECT_EQ(again.RootElement()->FirstAttribute()->NameTStr(), "ЯЄ");
}

TEST(XmlHelperTest, TextAsReadBack) {
    EXPECT_EQ(XmlTextAsReadBack("  a   b  ", false), "a b");
    EXPECT_EQ(XmlTextAsReadBack("\na\t b", false), "\na\t b");
    EXPECT_EQ(XmlTextAsReadBack(" \n\t ", false), "");
    EXPECT_EQ(XmlTextAsReadBack("\xEF\xBB\xBF a", true), "a");
    EXPECT_EQ(XmlTextAsReadBack("\xEF\xBB\xBF a", false), "\xEF\xBB\xBF a");
    EXPECT_EQ(XmlTextAsReadBack("\xEF\xBF\xBE\xEF\xBF\xBF", true), "");
}

TEST(XmlHelperTest, Windows1251DocumentWithAByteOrderMarkIsReadByteByByte) {
    // Read as UTF-8, the м (0xEC) would swallow the end tag that follows it.
    const std::string bytes =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n"
        "<list>\n    <var name=\"N\">" +
        Utf8ToCp1251("Дом") + "</var>\n</list>\n";
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(bytes)) << document.GetLoadError();
    std::string value;
    ASSERT_TRUE(ReadXmlVar(document.GetList(), "N", value));
    EXPECT_EQ(value, "Дом");
    EXPECT_EQ(document.ToXmlText(), bytes);
}

TEST(XmlHelperTest, TextWithAZeroByteIsRefusedWithTheReason) {
    const std::string texts[] = {
        std::string("<list>\0</list>", 14),
        // A lead byte right before the zero byte: TinyXML would step over it.
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\xC2" + std::string(1, '\0') +
            "\" ?><list/>",
    };
    for (const std::string& text : texts) {
        CXmlHelper document;
        EXPECT_FALSE(document.ParseXmlText(text));
        EXPECT_NE(document.GetLoadError().find("нулевой байт"), std::string::npos)
            << document.GetLoadError();
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
}

TEST(XmlHelperTest, LoadingTellsMissingFromUnreadable) {
    testsupport::TempFolder temp;
    CXmlHelper document;
    EXPECT_EQ(document.LoadXmlFile(temp.File("none.xml")), XmlLoadResult::kMissing);
    // Paths that can name no file at all: nothing there either.
    EXPECT_EQ(document.LoadXmlFile(temp.File(std::string(300, 'x') + ".xml")),
              XmlLoadResult::kMissing);
    EXPECT_EQ(document.LoadXmlFile(temp.Write("plain", "x") + "/below.xml"),
              XmlLoadResult::kMissing);
    EXPECT_EQ(document.LoadXmlFile(temp.Write("bad.xml", "<list><a></list>")),
              XmlLoadResult::kUnreadable);
    EXPECT_FALSE(document.GetLoadError().empty());
    EXPECT_EQ(document.LoadXmlFile(temp.Write("text.xml", "just text")),
              XmlLoadResult::kUnreadable);
    // A folder or a named pipe is no file: refused at once, never waited on.
    testsupport::NamedPipe pipe(temp.File("pipe.xml"));
    EXPECT_EQ(document.LoadXmlFile(temp.Path()), XmlLoadResult::kRefused);
    EXPECT_EQ(document.GetLoadError(), "это папка");
    EXPECT_EQ(document.LoadXmlFile(pipe.Path()), XmlLoadResult::kRefused);
    EXPECT_EQ(document.GetLoadError(), "это не обычный файл");
    EXPECT_FALSE(pipe.WasWaitedOn());
    // CR LF line ends read as TinyXML reads files.
    ASSERT_EQ(document.LoadXmlFile(
                  temp.Write("crlf.xml", "<list>\r\n<var name=\"A\">x</var>\r\n</list>\r\n")),
              XmlLoadResult::kLoaded);
    std::string value;
    EXPECT_TRUE(ReadXmlVar(document.GetList(), "A", value));
    EXPECT_EQ(value, "x");
    ASSERT_TRUE(document.SaveXmlFile(temp.File("saved.xml")));
    EXPECT_EQ(temp.Read("saved.xml"), "<list>\n    <var name=\"A\">x</var>\n</list>\n");
}

}  // namespace
