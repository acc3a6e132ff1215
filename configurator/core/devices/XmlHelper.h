#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "base/FileHelpers.h"
#include "base/FileReplacement.h"
#include "devices/XmlParseErrors.h"

// The text of a new object store and of a new template: a declaration without an encoding (so
// its texts are UTF-8) and the empty list.
inline constexpr std::string_view kDefaultStoreText =
    "<?xml version=\"1.0\"  standalone='no'>\n<list name=\"Devices\">\n</list>";

// What became of reading an XML file.
enum class XmlLoadResult {
    kLoaded,
    kMissing,     // no such file
    kUnreadable,  // the file was read but does not parse
    // never read nor replaced: the path names a folder, a named pipe or a device, a loop of
    // links, or a file that its user may not read, that is larger than the bounds of its read,
    // that there is no memory to hold or that is no text (UTF-16, a zero byte)
    kRefused,
};

// An XML document of the object store, a template or the tab help texts. Its texts are UTF-8
// whatever the file's encoding. The encoding is decided once, when the text is read, by its first
// declaration where the parser finds it (after byte order marks, comments and the like): a file
// whose declaration names windows-1251 (NamesWindows1251) is read from it and written back in it,
// every other, and a document that failed to read, as UTF-8.
class CXmlHelper : public TiXmlDocument {
public:
    CXmlHelper() = default;
    ~CXmlHelper() override = default;

    // Looks at a file's text before it is parsed: an errno refuses it, 0 lets it be parsed.
    using TextCheck = std::function<int(std::string_view text)>;

    // Replaces the document by the file's contents, refused unread when its size is out of the
    // bounds, and refused unparsed when `check` refuses its text. On kUnreadable and kRefused
    // the document is empty and GetLoadError tells why (GetLoadLogText too, when the system or
    // the parser did). The file read (or, for kMissing, that there was none) is remembered for
    // the next save to the path (SaveXmlFile).
    XmlLoadResult LoadXmlFile(const std::string& path, const WholeFileBounds& bounds = {},
                              const TextCheck& check = {});
    // Replaces the document by a parsed text (see ParseXmlBytes; a text whose declaration names
    // windows-1251 is read as it is, any other as UTF-8); false (and an empty document, the
    // reason in GetLoadError) when it is not XML, holds a zero byte or a reference to no
    // character.
    bool ParseXmlText(std::string text);
    // After a failed ParseXmlText: the errno-like code of base/SystemErrors.h when the text was
    // no text at all (UTF-16, a zero byte), else 0.
    int GetNotTextError() const { return notTextError_; }
    // Whether the document was read from windows-1251 and is written in it.
    bool IsWindows1251() const { return cp1251_; }
    // Prints the document into the sink as TinyXML prints it (CXmlStreamPrinter), with the byte
    // order mark of the file it came from; in windows-1251 when it was read from it, a character
    // that windows-1251 lacks written as a character reference ("&#x4D9;"), so that the file
    // reads back the same.
    void Print(CPieceSink& sink) const;
    // The printed document as one text.
    std::string ToXmlText() const;
    // Writes the document as it prints it into a temporary file, which is renamed over the old
    // one, so that a crash never leaves a half-written file, and the text is never held whole.
    // Never throws: false with errno and a readable reason in `error`; when memory runs out
    // anywhere inside, errno is ENOMEM and the reason SystemErrorText(ENOMEM), and the old file
    // stays as it was.
    // A save to the path the document was last read from or saved to replaces only the file it
    // read or wrote there: a file that another program wrote or put there since (one where there
    // was none too) is kept aside as "<file>.changed-<date>" (ReplaceKeepingOther), its name in
    // `keptAside` (empty when nothing was kept), and the save goes on. The file written is
    // remembered for the next save. A document that read no file at the path replaces whatever
    // is there, as it has nothing to compare it with.
    bool SaveXmlFile(const std::string& path, std::string* error = nullptr,
                     std::string* keptAside = nullptr);
    // The file last read was moved away by the program itself: the next save to its path
    // expects to find none there.
    void ForgetFile() { knownFile_ = FileIdentity{}; }

    // The first element named "list" at document level, or null.
    TiXmlElement* GetList();
    const std::string& GetLoadError() const { return loadError_; }
    // The system's or the parser's own text of the last failure, for a log; empty when the
    // reason is neither's.
    const std::string& GetLoadLogText() const { return loadLogText_; }

private:
    void ForgetEncoding();

    bool hasByteOrderMark_ = false;
    bool cp1251_ = false;
    int notTextError_ = 0;
    std::string loadError_;
    std::string loadLogText_;
    // The path last read from or saved to (empty: none), and its file as it was then.
    std::string knownPath_;
    FileIdentity knownFile_;
};

// Parses outside bytes so that TinyXML never reads past them and whatever loads prints as a text
// that loads the same again, in UTF-8 or, when not `asUtf8`, in windows-1251. The document's
// texts are UTF-8: bytes of windows-1251 (`asUtf8` false) are taken as their characters, and so
// is, in bytes read as UTF-8, every byte that starts no valid UTF-8 character; character
// references read as the characters they name; CR LF and a lone CR become LF; a text that a
// character reference or a stray '&' left in a form that reads back otherwise is given that form
// (XmlTextAsReadBack). False, with the reason in `error` and the document empty, when the bytes
// hold a zero byte, do not parse, or hold a character reference that names no character (zero,
// a surrogate, above U+10FFFF) where it is read.
bool ParseXmlBytes(TiXmlDocument& document, std::string_view bytes, bool asUtf8,
                   XmlParseError& error);
// The same for the bytes of `bytes` from `start` on, reusing the string's memory for the text
// the parser reads.
bool ParseXmlBytes(TiXmlDocument& document, std::string bytes, size_t start, bool asUtf8,
                   XmlParseError& error);

// The value that a text node holding `value` has once its document is printed and read again:
// TinyXML condenses the blanks of a text (none at either end, one for a run; every other white
// space is printed as a character reference), skips U+FEFF, U+FFFE and U+FFFF before it when it
// reads the text as UTF-8, and drops a text of white space alone (empty here).
std::string XmlTextAsReadBack(std::string value, bool utf8);

// The text of a text node; false (text empty) for a null node.
bool GetXmlNodeText(const TiXmlNode* textNode, std::string& text);
// Sets a text node from a UTF-8 value.
void SetXmlNodeText(TiXmlNode* textNode, std::string_view value);

// Gives the first child `var` whose `name` equals `name` the value as the text of its first
// child (adding an empty text child when it has none); appends such a var when there is none.
void WriteXmlVar(TiXmlElement* listItem, std::string_view name, std::string_view value);
// The text of the first child `var` whose `name` equals `name` (empty when it has no text);
// false when there is no such var.
bool ReadXmlVar(const TiXmlElement* element, std::string_view name, std::string& value);

// The first child of an element when it is a text node, else null.
const TiXmlText* GetFirstText(const TiXmlElement* element);

// The decimal value of an element's attribute "ID"; false when it has none.
bool GetXmlItemId(const TiXmlElement* element, int& id);
