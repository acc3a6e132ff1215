#include "devices/XmlPrinter.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Cp1251.h"

namespace {

constexpr std::string_view kIndent = "    ";
constexpr uint32_t kNoCp1251Character = 0x98;  // the byte 0x98 has no character of its own
// А to я, U+0410 to U+044F, are the bytes 0xC0 to 0xFF of windows-1251.
constexpr uint32_t kRussianAlphabet = 0x410;

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

bool HasZeroByte(uint64_t word) {
    return ((word - kOnes) & ~word & kHighBits) != 0;
}

bool HasByte(uint64_t word, char c) {
    return HasZeroByte(word ^ (kOnes * static_cast<uint8_t>(c)));
}

// Whether a byte of the word is below 0x20 (bytes of 0x80 and above are not).
bool HasControlByte(uint64_t word) {
    return ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
}

bool IsEscaped(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' ||
           static_cast<uint8_t>(c) < 0x20;
}

// Where the run of bytes from `pos` on that are written as they stand ends: bytes that need no
// entity (with `escape`) and, in windows-1251, ASCII. Eight bytes at a time where it can.
template <bool kEscape, bool kCp1251>
size_t PlainRunEnd(std::string_view text, size_t pos) {
    const char* data = text.data();
    for (; pos + 8 <= text.size(); pos += 8) {
        uint64_t word;
        std::memcpy(&word, data + pos, sizeof word);
        if (kCp1251 && (word & kHighBits) != 0) {
            break;
        }
        if (kEscape && (HasControlByte(word) || HasByte(word, '&') || HasByte(word, '<') ||
                        HasByte(word, '>') || HasByte(word, '"') || HasByte(word, '\''))) {
            break;
        }
    }
    for (; pos < text.size(); ++pos) {
        const char c = data[pos];
        if ((kCp1251 && static_cast<uint8_t>(c) >= 0x80) || (kEscape && IsEscaped(c))) {
            break;
        }
    }
    return pos;
}

size_t PlainRunEnd(std::string_view text, size_t pos, bool escape, bool cp1251) {
    if (escape) {
        return cp1251 ? PlainRunEnd<true, true>(text, pos) : PlainRunEnd<true, false>(text, pos);
    }
    return cp1251 ? PlainRunEnd<false, true>(text, pos) : text.size();
}

// "&#x" + the number in upper-case hexadecimal, at least `digits` digits, + ";".
void WriteReference(CPieceSink& sink, uint32_t cp, int digits) {
    char text[16] = "&#x";
    char hex[8];
    int count = 0;
    do {
        hex[count++] = "0123456789ABCDEF"[cp & 0xF];
        cp >>= 4;
    } while (cp != 0 || count < digits);
    size_t length = 3;
    while (count > 0) {
        text[length++] = hex[--count];
    }
    text[length++] = ';';
    sink.Write(std::string_view(text, length));
}

void WriteEntity(CPieceSink& sink, char c) {
    switch (c) {
        case '&':
            sink.Write("&amp;");
            break;
        case '<':
            sink.Write("&lt;");
            break;
        case '>':
            sink.Write("&gt;");
            break;
        case '"':
            sink.Write("&quot;");
            break;
        case '\'':
            sink.Write("&apos;");
            break;
        default:
            WriteReference(sink, static_cast<uint8_t>(c), 2);
            break;
    }
}

}  // namespace

bool PrintsAsCdata(std::string_view text, bool cp1251) {
    if (text.find("]]>") != std::string_view::npos || text.find('\r') != std::string_view::npos) {
        return false;
    }
    if (!cp1251) {
        return true;
    }
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<uint8_t>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        uint32_t cp = 0;
        const size_t length = DecodeUtf8Char(text, pos, cp);
        char byte = 0;
        if (length == 0 || cp == kNoCp1251Character || !Cp1251ByteOf(cp, byte)) {
            return false;
        }
        pos += length;
    }
    return true;
}

void CXmlStreamPrinter::Indent() {
    for (int i = 0; i < depth_; ++i) {
        sink_.Write(kIndent);
    }
}

size_t CXmlStreamPrinter::WriteCp1251Char(std::string_view text, size_t pos, bool references) {
    // Most of what is no ASCII is the Russian alphabet, in two bytes of UTF-8 and in one run of
    // windows-1251.
    const auto lead = static_cast<uint8_t>(text[pos]);
    const auto next = pos + 1 < text.size() ? static_cast<uint8_t>(text[pos + 1]) : 0;
    if ((lead == 0xD0 && next >= 0x90 && next <= 0xBF) ||
        (lead == 0xD1 && next >= 0x80 && next <= 0x8F)) {
        const uint32_t cp = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
        sink_.Write(static_cast<char>(cp - kRussianAlphabet + 0xC0));
        return 2;
    }
    uint32_t cp = 0;
    const size_t length = DecodeUtf8Char(text, pos, cp);
    char byte = '?';  // a byte that is no UTF-8 is no text to keep
    if (length == 0) {
        sink_.Write(byte);
        return 1;
    }
    const bool hasByte = Cp1251ByteOf(cp, byte);
    if (references && (!hasByte || cp == kNoCp1251Character)) {
        WriteReference(sink_, cp, 1);
    } else {
        sink_.Write(hasByte ? byte : '?');
    }
    return length;
}

void CXmlStreamPrinter::WriteEscaped(std::string_view text, bool references) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t run = PlainRunEnd(text, pos, true, cp1251_);
        sink_.Write(text.substr(pos, run - pos));
        pos = run;
        if (pos == text.size()) {
            break;
        }
        if (IsEscaped(text[pos])) {
            WriteEntity(sink_, text[pos]);
            ++pos;
        }
        while (cp1251_ && pos < text.size() && static_cast<uint8_t>(text[pos]) >= 0x80) {
            pos += WriteCp1251Char(text, pos, references);
        }
    }
}

void CXmlStreamPrinter::WriteBytes(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t run = PlainRunEnd(text, pos, false, cp1251_);
        sink_.Write(text.substr(pos, run - pos));
        pos = run;
        while (cp1251_ && pos < text.size() && static_cast<uint8_t>(text[pos]) >= 0x80) {
            pos += WriteCp1251Char(text, pos, false);
        }
    }
}

bool CXmlStreamPrinter::VisitEnter(const TiXmlDocument&) {
    return !sink_.Failed();
}

bool CXmlStreamPrinter::VisitExit(const TiXmlDocument&) {
    return !sink_.Failed();
}

bool CXmlStreamPrinter::VisitEnter(const TiXmlElement& element,
                                   const TiXmlAttribute* firstAttribute) {
    Indent();
    sink_.Write('<');
    WriteBytes(element.Value());
    for (const TiXmlAttribute* attribute = firstAttribute; attribute != nullptr;
         attribute = attribute->Next()) {
        sink_.Write(' ');
        WriteEscaped(attribute->NameTStr(), false);
        const char quote = attribute->ValueStr().find('"') == std::string::npos ? '"' : '\'';
        sink_.Write('=');
        sink_.Write(quote);
        WriteEscaped(attribute->ValueStr(), true);
        sink_.Write(quote);
    }
    const TiXmlNode* first = element.FirstChild();
    if (first == nullptr) {
        sink_.Write(" />");
        LineBreak();
    } else {
        sink_.Write('>');
        if (first->ToText() != nullptr && element.LastChild() == first &&
            !first->ToText()->CDATA()) {
            simpleTextPrint_ = true;  // the text goes on this line
        } else {
            LineBreak();
        }
    }
    ++depth_;
    return !sink_.Failed();
}

bool CXmlStreamPrinter::VisitExit(const TiXmlElement& element) {
    --depth_;
    if (element.FirstChild() != nullptr) {
        if (simpleTextPrint_) {
            simpleTextPrint_ = false;
        } else {
            Indent();
        }
        sink_.Write("</");
        WriteBytes(element.Value());
        sink_.Write('>');
        LineBreak();
    }
    return !sink_.Failed();
}

bool CXmlStreamPrinter::PrintsAsText(const TiXmlNode* node) const {
    const TiXmlText* text = node != nullptr ? node->ToText() : nullptr;
    if (text == nullptr) {
        return false;
    }
    // A CDATA section at document level is no text of an element: it stays one, as it was read.
    const bool atDocumentLevel =
        text->Parent() != nullptr && text->Parent()->ToDocument() != nullptr;
    return !text->CDATA() || (!atDocumentLevel && !PrintsAsCdata(text->Value(), cp1251_));
}

bool CXmlStreamPrinter::Visit(const TiXmlText& text) {
    if (!PrintsAsText(&text)) {
        Indent();
        sink_.Write("<![CDATA[");
        WriteBytes(text.Value());
        sink_.Write("]]>");
        LineBreak();
    } else if (simpleTextPrint_) {
        WriteEscaped(text.ValueTStr(), true);
    } else {
        // A CDATA section that cannot hold its text comes here too, at the section's place. Two
        // texts side by side would read back as one: an empty comment keeps them apart.
        if (PrintsAsText(text.PreviousSibling())) {
            Indent();
            sink_.Write("<!---->");
            LineBreak();
        }
        Indent();
        WriteEscaped(text.CDATA() ? std::string_view(text.Value()) : text.ValueTStr(), true);
        LineBreak();
    }
    return !sink_.Failed();
}

bool CXmlStreamPrinter::Visit(const TiXmlDeclaration& declaration) {
    // The declaration's values as TinyXML holds them, past a zero byte too.
    std::string printed;
    declaration.Print(nullptr, 0, &printed);
    Indent();
    WriteBytes(printed);
    LineBreak();
    return !sink_.Failed();
}

bool CXmlStreamPrinter::Visit(const TiXmlComment& comment) {
    Indent();
    sink_.Write("<!--");
    WriteBytes(comment.Value());
    sink_.Write("-->");
    LineBreak();
    return !sink_.Failed();
}

bool CXmlStreamPrinter::Visit(const TiXmlUnknown& unknown) {
    Indent();
    sink_.Write('<');
    WriteBytes(unknown.Value());
    sink_.Write('>');
    LineBreak();
    return !sink_.Failed();
}
