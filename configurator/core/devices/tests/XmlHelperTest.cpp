// The XML helper: vars, text encoding and loading.
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "base/Cp1251.h"
#include "devices/XmlHelper.h"

namespace {

TEST(XmlHelperTest, DefaultTextIsAnEmptyListWithoutEncoding) {
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(std::string(kDefaultStoreText)));
    ASSERT_NE(document.GetList(), nullptr);
    EXPECT_EQ(document.GetList()->FirstChild(), nullptr);
    EXPECT_FALSE(IsCp1251Document(&document));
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

TEST(XmlHelperTest, TextsOfAWindows1251DocumentAreConvertedAtTheBoundary) {
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" ?>\n<list>\n"
        "    <var name=\"N\">" +
        Utf8ToCp1251("Пульт") + "</var>\n</list>\n";
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(bytes));
    EXPECT_TRUE(IsCp1251Document(&document));
    std::string value;
    ASSERT_TRUE(ReadXmlVar(document.GetList(), "N", value));
    EXPECT_EQ(value, "Пульт");
    WriteXmlVar(document.GetList(), "N", "Щит №1");
    EXPECT_EQ(document.GetList()->FirstChildElement()->GetText(), Utf8ToCp1251("Щит №1"));
    ASSERT_TRUE(ReadXmlVar(document.GetList(), "N", value));
    EXPECT_EQ(value, "Щит №1");

    CXmlHelper utf8;
    ASSERT_TRUE(utf8.ParseXmlText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><list/>"));
    EXPECT_FALSE(IsCp1251Document(&utf8));
    WriteXmlVar(utf8.GetList(), "N", "Щит");
    EXPECT_STREQ(utf8.GetList()->FirstChildElement()->GetText(), "Щит");
}

TEST(XmlHelperTest, LoadingTellsMissingFromUnreadable) {
    testsupport::TempFolder temp;
    CXmlHelper document;
    EXPECT_EQ(document.LoadXmlFile(temp.File("none.xml")), XmlLoadResult::kMissing);
    EXPECT_EQ(document.LoadXmlFile(temp.Write("bad.xml", "<list><a></list>")),
              XmlLoadResult::kUnreadable);
    EXPECT_FALSE(document.GetLoadError().empty());
    EXPECT_EQ(document.LoadXmlFile(temp.Write("text.xml", "just text")),
              XmlLoadResult::kUnreadable);
    EXPECT_EQ(document.LoadXmlFile(temp.Path()), XmlLoadResult::kUnreadable);  // a folder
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
