#include "devices/XmlDocumentStart.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kMarks[] = {"\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
constexpr size_t kMarkSize = 3;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsMark(std::string_view text, size_t pos) {
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](std::string_view mark) { return text.compare(pos, 3, mark) == 0; });
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// Where the node at `pos` ('<') ends, as TinyXML reads it at document level; npos for an element
// (or a node without an end), which ends the search. A declaration is not asked for.
size_t NodeEnd(std::string_view text, size_t pos) {
    auto after = [&](std::string_view end, size_t from) {
        const size_t at = text.find(end, from);
        return at == std::string_view::npos ? at : at + end.size();
    };
    if (text.compare(pos, 4, "<!--") == 0) {
        return after("-->", pos + 4);
    }
    if (text.compare(pos, 9, "<![CDATA[") == 0) {
        return after("]]>", pos + 9);
    }
    if (text.compare(pos, 2, "<!") == 0) {
        return after(">", pos + 2);
    }
    // TinyXML takes every byte from 0x7F on for a letter.
    const uint8_t next = pos + 1 < text.size() ? static_cast<uint8_t>(text[pos + 1]) : 0;
    const bool element =
        next >= 0x7F || next == '_' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    return element ? std::string_view::npos : after(">", pos + 1);
}

// How far a walk of the start went, and how many bytes of marks it took out before that.
struct Walked {
    DocumentStart start;
    size_t read = 0;
    size_t removed = 0;
};

// Walks the start of the text as TinyXML does. With `out` (the text's own bytes) the marks are
// taken out as it goes, what follows each moved back over it.
Walked Walk(std::string_view text, char* out) {
    Walked walked;
    size_t& read = walked.read;
    size_t& removed = walked.removed;
    auto keep = [&](size_t end) {
        if (out != nullptr && removed > 0) {
            std::memmove(out + read - removed, out + read, end - read);
        }
        read = end;
    };
    bool atStart = true;
    while (read < text.size()) {
        if (IsMark(text, read)) {
            if (atStart) {
                walked.start.leadingMarks += kMarkSize;
            } else {
                walked.start.laterMarks = true;
            }
            removed += out != nullptr ? kMarkSize : 0;
            read += kMarkSize;
            continue;
        }
        atStart = false;
        if (IsWhiteSpace(text[read])) {
            keep(read + 1);
            continue;
        }
        if (text[read] != '<') {
            break;
        }
        if (text.size() - read >= 5 && EqualsIgnoringAsciiCase(text.substr(read, 5), "<?xml")) {
            walked.start.declaration = read - removed;
            break;
        }
        const size_t end = NodeEnd(text, read);
        if (end == std::string_view::npos) {
            break;
        }
        keep(end);
    }
    return walked;
}

}  // namespace

DocumentStart ExamineDocumentStart(std::string_view text) {
    return Walk(text, nullptr).start;
}

void RemoveMarksBeforeDeclaration(std::string& text) {
    const Walked walked = Walk(text, text.data());
    // The rest of the text moves back once.
    text.erase(walked.read - walked.removed, walked.removed);
}

bool NamesWindows1251(std::string_view encoding) {
    constexpr std::string_view kNames[] = {"windows-1251", "windows_1251", "cp1251", "cp-1251",
                                           "x-cp1251"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](std::string_view name) {
        return EqualsIgnoringAsciiCase(encoding, name);
    });
}
