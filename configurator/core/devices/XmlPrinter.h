#pragma once

#include <string_view>

#include <tinyxml.h>

#include "base/FileHelpers.h"

// Prints a TinyXML document into a sink piece by piece, exactly as TiXmlPrinter prints it (four
// blanks for each level, "\n" after each line, the entities and references of
// TiXmlBase::EncodeString, a text that is an element's only child on the element's line), without
// ever holding the whole text.
//
// A windows-1251 document goes out in windows-1251 as it is printed, so that every character
// reads back as it was: in texts and attribute values a character that windows-1251 lacks, and
// U+0098, which it does not define either, become a character reference ("&#x4D9;"). Names,
// comments, unknown nodes and declarations, where a reference would not read back, are written
// as their bytes (a character without one as '?'): they came from windows-1251 bytes when the
// document was read. A CDATA section in an element that cannot hold its text as it is (see
// PrintsAsCdata) is written as an escaped text instead, in the CDATA section's place; should it
// stand beside another text, an empty comment between them keeps them two texts.
class CXmlStreamPrinter : public TiXmlVisitor {
public:
    CXmlStreamPrinter(CPieceSink& sink, bool cp1251) : sink_(sink), cp1251_(cp1251) {}

    bool VisitEnter(const TiXmlDocument& document) override;
    bool VisitExit(const TiXmlDocument& document) override;
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlElement& element) override;
    bool Visit(const TiXmlDeclaration& declaration) override;
    bool Visit(const TiXmlText& text) override;
    bool Visit(const TiXmlComment& comment) override;
    bool Visit(const TiXmlUnknown& unknown) override;

private:
    // Whether a node is a text printed as an escaped text, not as a CDATA section.
    bool PrintsAsText(const TiXmlNode* node) const;
    void Indent();
    void LineBreak() { sink_.Write('\n'); }
    // A value with TinyXML's entities and references, in the file's encoding; a character the
    // file's encoding lacks as a reference when `references`, else as '?'.
    void WriteEscaped(std::string_view text, bool references);
    // Text that is written as it stands, in the file's encoding.
    void WriteBytes(std::string_view text);
    // One character of a windows-1251 file, from the UTF-8 at `text[pos]`; its length.
    size_t WriteCp1251Char(std::string_view text, size_t pos, bool references);

    CPieceSink& sink_;
    const bool cp1251_;
    int depth_ = 0;
    bool simpleTextPrint_ = false;
};

// Whether a CDATA section's text is written as a CDATA section, which keeps its characters as
// they are: unless it holds "]]>", which would end it, a CR, which a read makes a line feed, or a
// character the file's encoding cannot write without a reference (in windows-1251 one it lacks,
// and U+0098).
bool PrintsAsCdata(std::string_view text, bool cp1251);
