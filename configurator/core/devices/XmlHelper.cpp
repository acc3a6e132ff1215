#include "devices/XmlHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/Config.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/SystemErrors.h"
#include "base/TextFileBytes.h"
#include "devices/XmlDocumentStart.h"
#include "devices/XmlPrinter.h"
#include "devices/XmlReferences.h"

namespace {

// Whether a document without a byte order mark opens "<?" in UTF-16, in either byte order (the
// autodetection of XML 1.0, Appendix F).
bool StartsAsUtf16Xml(std::string_view bytes) {
    using namespace std::string_view_literals;
    return bytes.starts_with("<\0?\0"sv) || bytes.starts_with("\0<\0?"sv);
}

// Zero bytes after the text: more than the longest step TinyXML takes over a multi-byte character,
// so that it never reads past them.
constexpr size_t kParserPadding = 8;

// Whether none of the eight bytes at `p` needs a look of its own: no zero byte, no CR, no '&', no
// '?' and nothing above 0x7F.
bool IsPlainWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
    return (word & kHighBits) == 0 && !hasZeroByte(word) && !hasZeroByte(word ^ (kOnes * '\r')) &&
           !hasZeroByte(word ^ (kOnes * '&')) && !hasZeroByte(word ^ (kOnes * '?'));
}

bool IsPlainByte(char c) {
    return c > 0 && c != '\r' && c != '&' && c != '?';  // signed: bytes above 0x7F are negative
}

// The text TinyXML parses, built in one pass over the bytes (see ParseXmlBytes), ending in zero
// bytes, and what the pass saw.
struct ParserText {
    std::string text;
    // A '&': a reference may make bytes that are no UTF-8, blanks that a later read condenses or a
    // quote in a declaration, and TinyXML drops a '&' it does not know, leaving blanks side by
    // side.
    bool hasAmpersand = false;
    // "<?": declarations, which TinyXML prints as they are (see PrintableDeclaration).
    int instructions = 0;
    // The byte 0x98 of windows-1251, which defines no character for it: U+0098 may stand where a
    // windows-1251 file cannot write it as it is (see PrintsAsCdata).
    bool hasUndefinedByte = false;
};

// Where the parser text is written: over the bytes it is made of, as long as it does not run
// ahead of the bytes still to be read (it only gets shorter, but for a windows-1251 byte that
// becomes two or three), and from the first byte that would, in a string of its own.
class ParserTextSink {
public:
    explicit ParserTextSink(std::string& bytes) : bytes_(bytes) {}

    // `n` bytes whose reading ends at `readEnd`: the bytes before it are no longer needed.
    void Put(const char* data, size_t n, size_t readEnd) {
        if (!spilled_ && written_ + n > readEnd) {
            spill_.reserve(bytes_.size() + bytes_.size() / 8 + kParserPadding);
            spill_.assign(bytes_.data(), written_);
            spilled_ = true;
        }
        if (spilled_) {
            spill_.append(data, n);
        } else {
            char* to = bytes_.data() + written_;
            if (to != data) {  // nothing shortened yet: the bytes are where they belong
                std::memmove(to, data, n);
            }
            written_ += n;
        }
    }

    // The text written so far.
    std::string_view Written() const {
        return spilled_ ? std::string_view(spill_) : std::string_view(bytes_.data(), written_);
    }

    // The text, padded with zero bytes.
    std::string Finish() {
        std::string& text = spilled_ ? spill_ : bytes_;
        if (!spilled_) {
            text.resize(written_);
        }
        text.append(kParserPadding, '\0');
        return std::move(text);
    }

private:
    std::string& bytes_;
    std::string spill_;
    size_t written_ = 0;
    bool spilled_ = false;
};

// Turns the bytes from `start` on, UTF-8 or (`asUtf8` false) windows-1251, into the parser text,
// UTF-8, mostly in place; false with the reason when a zero byte comes first, its place counted
// as the parser counts with `tabSize`.
bool MakeParserText(std::string bytes, size_t start, bool asUtf8, int tabSize, ParserText& parsed,
                    XmlParseError& error) {
    ParserTextSink out(bytes);
    const size_t size = bytes.size();
    const char* data = bytes.data();
    size_t pos = start;
    while (pos < size) {
        size_t run = pos;
        while (run + 8 <= size && IsPlainWord(data + run)) {
            run += 8;
        }
        while (run < size && IsPlainByte(data[run])) {
            ++run;
        }
        // Read before the run is written, which may be over it.
        const bool afterOpening = run > start && data[run - 1] == '<';
        out.Put(data + pos, run - pos, run);
        pos = run;
        if (pos == size) {
            break;
        }
        const char c = data[pos];
        if (c == '\0') {
            error = DescribeZeroByte(out.Written(), tabSize);
            return false;
        }
        if (c == '\r') {
            pos += (pos + 1 < size && data[pos + 1] == '\n') ? 2 : 1;
            out.Put("\n", 1, pos);
            continue;
        }
        if (c == '&' || c == '?') {
            if (c == '&') {
                parsed.hasAmpersand = true;
            } else if (afterOpening) {
                ++parsed.instructions;
            }
            ++pos;
            out.Put(&c, 1, pos);
            continue;
        }
        // A byte of windows-1251, or one that starts no UTF-8 character, becomes its character.
        const size_t length = asUtf8 ? Utf8CharLength(bytes, pos) : 0;
        parsed.hasUndefinedByte = parsed.hasUndefinedByte || (!asUtf8 && c == '\x98');
        if (length == 0) {
            std::string converted;
            AppendCp1251AsUtf8(converted, c);
            ++pos;
            out.Put(converted.data(), converted.size(), pos);
        } else {
            pos += length;
            out.Put(data + pos - length, length, pos);
        }
    }
    parsed.text = out.Finish();
    return true;
}

constexpr char kWhiteSpace[] = " \t\n\v\f\r";

// A declaration value, up to a zero byte, with '_' for each quote, '&' and control character, and
// in a windows-1251 document for each character that it cannot write as it is.
std::string PrintableDeclarationValue(const char* value, bool cp1251) {
    const std::string_view text(value);
    std::string printable;
    printable.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (c == '"' || c == '&' || (c >= 0 && c < ' ')) {
            printable += '_';
            ++pos;
        } else if (c >= 0 || !cp1251) {
            printable += c;
            ++pos;
        } else {
            const size_t length = std::max<size_t>(Utf8CharLength(text, pos), 1);
            const std::string_view character = text.substr(pos, length);
            printable += PrintsAsCdata(character, true) ? character : "_";
            pos += length;
        }
    }
    return printable;
}

// TinyXML prints a declaration's values as they are, between double quotes: a value read between
// single quotes or made by a reference gets a form that reads back the same. A reference may have
// put a zero byte into a value, which the values as C strings do not show; with
// `mayHoldZeroByte` the declaration is replaced in any case. The node in the declaration's place.
TiXmlNode* PrintableDeclaration(TiXmlDeclaration* declaration, bool mayHoldZeroByte, bool cp1251) {
    const TiXmlDeclaration printable(PrintableDeclarationValue(declaration->Version(), cp1251),
                                     PrintableDeclarationValue(declaration->Encoding(), cp1251),
                                     PrintableDeclarationValue(declaration->Standalone(), cp1251));
    if (!mayHoldZeroByte && std::strcmp(printable.Version(), declaration->Version()) == 0 &&
        std::strcmp(printable.Encoding(), declaration->Encoding()) == 0 &&
        std::strcmp(printable.Standalone(), declaration->Standalone()) == 0) {
        return declaration;
    }
    return declaration->Parent()->ReplaceChild(declaration, printable);
}

// Whether a text node is printed as a text: unless it is a CDATA section that can hold its text,
// or one at document level, which is kept as it is.
bool PrintsAsText(const TiXmlText& text, bool cp1251) {
    return !text.CDATA() ||
           (text.Parent()->ToDocument() == nullptr && !PrintsAsCdata(text.Value(), cp1251));
}

// Gives every value below `root` the form that its printed text reads back as: valid UTF-8 (see
// RepairUtf8), texts as they read back (XmlTextAsReadBack; the document is printed in UTF-8
// unless `cp1251`), no text of white space alone (which TinyXML drops), declarations that print
// as they read, and a CDATA section in an element that cannot hold its text (PrintsAsCdata) made
// the text it is printed as. Without recursion.
void RepairValues(TiXmlNode* root, bool cp1251) {
    std::vector<TiXmlNode*> blankTexts;
    TiXmlNode* node = root->FirstChild();
    while (node != nullptr) {
        if (TiXmlElement* element = node->ToElement()) {
            for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                std::string value = a->ValueStr();
                if (RepairUtf8(value)) {
                    a->SetValue(value);
                }
            }
        } else if (TiXmlDeclaration* declaration = node->ToDeclaration()) {
            node = PrintableDeclaration(declaration, true, cp1251);
        } else if (TiXmlText* text = node->ToText();
                   text != nullptr && PrintsAsText(*text, cp1251)) {
            text->SetCDATA(false);
            std::string value = text->ValueStr();
            RepairUtf8(value);
            value = XmlTextAsReadBack(std::move(value), !cp1251);
            if (value.empty()) {
                blankTexts.push_back(text);
            } else if (value != text->ValueStr()) {
                text->SetValue(value);
            }
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != root && node->NextSibling() == nullptr) {
            node = node->Parent();
        }
        node = node != root ? node->NextSibling() : nullptr;
    }
    for (TiXmlNode* text : blankTexts) {
        text->Parent()->RemoveChild(text);
    }
}

// Whether the declaration at `start`, read as windows-1251, names windows-1251 as the document
// will print it: its encoding as the parser reads it from the parser's text (references read as
// characters, line ends made LF), printable (see PrintableDeclaration), so that the file written
// reads back in the encoding it was read in. The parser's text is made of as much of the text as
// the declaration takes.
bool DeclaresWindows1251(const std::string& text, size_t start, int tabSize) {
    constexpr size_t kFirstLook = 256;
    // What a cut may change at the end of the part looked at: a character cut short, a CR LF.
    constexpr size_t kCutMargin = 4;
    for (size_t length = kFirstLook;; length *= 2) {
        const size_t taken = std::min(length, text.size() - start);
        ParserText parsed;
        XmlParseError error;
        if (!MakeParserText(text.substr(start, taken), 0, false, tabSize, parsed, error)) {
            return false;  // a zero byte: the text does not read at all
        }
        TiXmlDeclaration declaration;
        const char* begin = parsed.text.c_str();
        const char* end = declaration.Parse(begin, nullptr, TIXML_ENCODING_UTF8);
        const size_t parsedLength = parsed.text.size() - kParserPadding;
        const bool whole = taken == text.size() - start;
        if (end != nullptr &&
            (whole || static_cast<size_t>(end - begin) + kCutMargin <= parsedLength)) {
            return NamesWindows1251(PrintableDeclarationValue(declaration.Encoding(), false));
        }
        if (whole) {
            return false;  // a declaration without an end: no document follows it
        }
    }
}

// The first declaration at document level before any element, which decides the encoding.
TiXmlDeclaration* DecidingDeclaration(TiXmlDocument& document) {
    for (TiXmlNode* node = document.FirstChild(); node != nullptr && node->ToElement() == nullptr;
         node = node->NextSibling()) {
        if (TiXmlDeclaration* declaration = node->ToDeclaration()) {
            return declaration;
        }
    }
    return nullptr;
}

}  // namespace

XmlLoadResult CXmlHelper::LoadXmlFile(const std::string& path, const WholeFileBounds& bounds,
                                      const TextCheck& check) {
    Clear();
    ClearError();
    loadError_.clear();
    loadLogText_.clear();
    ForgetEncoding();
    knownPath_.clear();
    knownFile_ = FileIdentity{};
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kParserPadding, bounds, knownFile_)) {
        const int error = errno;
        // No file there, or a path that cannot name one.
        if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) {
            knownFile_ = FileIdentity{};
            knownPath_ = path;
            return XmlLoadResult::kMissing;
        }
        // Whatever kept the file from being read, renaming it aside would not mend it.
        loadError_ = SystemErrorText(error);
        loadLogText_ = SystemErrorLogText(error);
        return XmlLoadResult::kRefused;
    }
    try {
        if (const int refusal = check ? check(bytes) : 0) {
            loadError_ = SystemErrorText(refusal);
            loadLogText_ = SystemErrorLogText(refusal);
            return XmlLoadResult::kRefused;
        }
        knownPath_ = path;
        if (ParseXmlText(std::move(bytes))) {
            return XmlLoadResult::kLoaded;
        }
        if (notTextError_ == 0) {
            return XmlLoadResult::kUnreadable;
        }
        // A file that is no text is kept as it is, like one that cannot be read.
        loadLogText_ = SystemErrorLogText(notTextError_);
        return XmlLoadResult::kRefused;
    } catch (const std::bad_alloc&) {
        Clear();
        ForgetEncoding();
        loadError_ = SystemErrorText(ENOMEM);
        loadLogText_ = SystemErrorLogText(ENOMEM);
        return XmlLoadResult::kRefused;
    }
}

bool CXmlHelper::ParseXmlText(std::string text) {
    notTextError_ = 0;
    const TextFileStart textStart = ExamineTextFileStart(text);
    if (textStart == TextFileStart::kUtf16 || StartsAsUtf16Xml(text)) {
        Clear();
        ClearError();
        ForgetEncoding();
        notTextError_ = kUtf16TextError;
        loadError_ = SystemErrorText(kUtf16TextError);
        loadLogText_.clear();
        return false;
    }
    hasByteOrderMark_ = textStart == TextFileStart::kUtf8WithMark;
    // The encoding is decided here, once, for the read and for every save: by the first
    // declaration, where the parser finds it.
    const DocumentStart documentStart = ExamineDocumentStart(text);
    cp1251_ = documentStart.declaration != std::string::npos &&
              DeclaresWindows1251(text, documentStart.declaration, TabSize());
    // A windows-1251 document is read byte by byte, without the marks of UTF-8 before its
    // declaration.
    size_t start = 0;
    if (cp1251_ && documentStart.laterMarks) {
        RemoveMarksBeforeDeclaration(text);
    } else if (cp1251_) {
        start = documentStart.leadingMarks;
    }
    XmlParseError error;
    if (!ParseXmlBytes(*this, std::move(text), start, !cp1251_, error)) {
        notTextError_ = error.notTextError;
        loadError_ = std::move(error.reason);
        loadLogText_ = std::move(error.logText);
        ForgetEncoding();
        return false;
    }
    loadLogText_.clear();
    if (RootElement() == nullptr) {
        loadError_ = "нет ни одного элемента";
        Clear();
        ForgetEncoding();
        return false;
    }
    // A declaration whose bytes name windows-1251 only when read as UTF-8 (the parser skips the
    // marks of UTF-8 in it as white space) is written as what the document is written in.
    TiXmlDeclaration* declaration = DecidingDeclaration(*this);
    if (!cp1251_ && declaration != nullptr && NamesWindows1251(declaration->Encoding())) {
        ReplaceChild(declaration,
                     TiXmlDeclaration(declaration->Version(), "UTF-8", declaration->Standalone()));
    }
    loadError_.clear();
    return true;
}

std::string XmlTextAsReadBack(std::string value, bool utf8) {
    // What TinyXML skips before a text: blanks (the one white space printed as it is) and, read as
    // UTF-8, U+FEFF, U+FFFE and U+FFFF.
    size_t start = 0;
    while (start < value.size()) {
        if (value[start] == ' ') {
            ++start;
        } else if (utf8 && (value.compare(start, 3, "\xEF\xBB\xBF") == 0 ||
                            value.compare(start, 3, "\xEF\xBF\xBE") == 0 ||
                            value.compare(start, 3, "\xEF\xBF\xBF") == 0)) {
            start += 3;
        } else {
            break;
        }
    }
    if (value.find_first_not_of(kWhiteSpace, start) == std::string::npos) {
        return {};
    }
    size_t out = 0;
    bool blank = false;
    for (size_t i = start; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ' ') {
            blank = true;
            continue;
        }
        if (blank) {
            value[out++] = ' ';
            blank = false;
        }
        value[out++] = c;
    }
    value.resize(out);
    return value;
}

bool ParseXmlBytes(TiXmlDocument& document, std::string_view bytes, bool asUtf8,
                   XmlParseError& error) {
    return ParseXmlBytes(document, std::string(bytes), 0, asUtf8, error);
}

bool ParseXmlBytes(TiXmlDocument& document, std::string bytes, size_t start, bool asUtf8,
                   XmlParseError& error) {
    document.Clear();
    document.ClearError();
    ParserText parsed;
    if (!MakeParserText(std::move(bytes), start, asUtf8, document.TabSize(), parsed, error)) {
        return false;
    }
    // The text is UTF-8 now, a windows-1251 document's too, so that its references read as the
    // characters they name.
    const char* end = document.Parse(parsed.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        error = DescribeXmlParseError(document);
        document.Clear();
        document.ClearError();
        return false;
    }
    if (parsed.hasAmpersand) {
        const std::string_view text(parsed.text.data(), parsed.text.size() - kParserPadding);
        const std::vector<BadReference> bad = FindBadReferences(text);
        if (const std::optional<size_t> read = FirstReadReference(
                parsed.text, bad, OutcomeOf(document, end), document.TabSize())) {
            const BadReference& reference = bad[*read];
            error = DescribeBadReference(text.substr(0, reference.offset),
                                         text.substr(reference.offset, reference.length),
                                         document.TabSize());
            document.Clear();
            return false;
        }
    }
    // Most documents hold no '&' and one declaration, the first node: only that one needs a look.
    TiXmlDeclaration* first =
        document.FirstChild() != nullptr ? document.FirstChild()->ToDeclaration() : nullptr;
    if (parsed.hasAmpersand || parsed.hasUndefinedByte ||
        parsed.instructions > (first != nullptr ? 1 : 0)) {
        // A windows-1251 document is printed with references, which TinyXML reads as they are.
        RepairValues(&document, !asUtf8);
    } else if (first != nullptr) {
        PrintableDeclaration(first, false, !asUtf8);
    }
    return true;
}

void CXmlHelper::ForgetEncoding() {
    hasByteOrderMark_ = false;
    cp1251_ = false;
}

void CXmlHelper::Print(CPieceSink& sink) const {
    if (hasByteOrderMark_) {
        sink.Write(kUtf8ByteOrderMark);
    }
    CXmlStreamPrinter printer(sink, cp1251_);
    Accept(&printer);
}

std::string CXmlHelper::ToXmlText() const {
    std::string text;
    CStringSink sink(text);
    Print(sink);
    sink.Flush();
    return text;
}

bool CXmlHelper::SaveXmlFile(const std::string& path, std::string* error, std::string* keptAside) {
    try {
        std::string savedPath = path;
        FileReplacement replacement;
        if (path == knownPath_) {
            replacement.expected = knownFile_;
        }
        const bool saved = WriteFileAtomically(
            path, [this](CPieceSink& sink) { Print(sink); }, error, 0644, &replacement);
        // From here on nothing is allocated: what the file system did must not be lost.
        const bool wentAside = !replacement.keptAside.empty();
        if (keptAside != nullptr) {
            keptAside->swap(replacement.keptAside);
        }
        if (saved) {
            knownPath_.swap(savedPath);
            knownFile_ = replacement.written;
        } else if (wentAside) {
            knownFile_ = FileIdentity{};  // the file there went aside, and none took its place
        }
        return saved;
    } catch (const std::bad_alloc&) {
        return FailForLackOfMemory(error);
    }
}

TiXmlElement* CXmlHelper::GetList() {
    return FirstChildElement("list");
}

bool GetXmlNodeText(const TiXmlNode* textNode, std::string& text) {
    text.clear();
    if (textNode == nullptr) {
        return false;
    }
    text = textNode->ValueStr();
    return true;
}

void SetXmlNodeText(TiXmlNode* textNode, std::string_view value) {
    if (textNode != nullptr) {
        textNode->SetValue(std::string(value));
    }
}

namespace {

template <typename Element>
Element* FindVar(Element* element, std::string_view name) {
    for (Element* var = element->FirstChildElement("var"); var != nullptr;
         var = var->NextSiblingElement("var")) {
        const char* varName = var->Attribute("name");
        if (varName != nullptr && name == varName) {
            return var;
        }
    }
    return nullptr;
}

}  // namespace

void WriteXmlVar(TiXmlElement* listItem, std::string_view name, std::string_view value) {
    if (listItem == nullptr) {
        return;
    }
    TiXmlElement* var = FindVar(listItem, name);
    if (var == nullptr) {
        TiXmlElement element("var");
        element.SetAttribute("name", std::string(name));
        var = listItem->InsertEndChild(element)->ToElement();
    }
    TiXmlNode* text = var->FirstChild();
    if (text == nullptr) {
        text = var->InsertEndChild(TiXmlText(""));
    } else if (text->ToText() == nullptr) {
        text = var->InsertBeforeChild(text, TiXmlText(""));
    }
    SetXmlNodeText(text, value);
}

bool ReadXmlVar(const TiXmlElement* element, std::string_view name, std::string& value) {
    value.clear();
    if (element == nullptr) {
        return false;
    }
    const TiXmlElement* var = FindVar(element, name);
    if (var == nullptr) {
        return false;
    }
    GetXmlNodeText(GetFirstText(var), value);
    return true;
}

const TiXmlText* GetFirstText(const TiXmlElement* element) {
    const TiXmlNode* first = element != nullptr ? element->FirstChild() : nullptr;
    return first != nullptr ? first->ToText() : nullptr;
}

bool GetXmlItemId(const TiXmlElement* element, int& id) {
    const char* text = element != nullptr ? element->Attribute("ID") : nullptr;
    if (text == nullptr) {
        return false;
    }
    id = LeadingInt(text);
    return true;
}
