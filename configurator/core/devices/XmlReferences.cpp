#include "devices/XmlReferences.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t kLastCharacter = 0x10FFFF;

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Each numeric reference of one kind that one ';' ends has the same digits: those after the last
// '#' (or 'x') before that ';'. What they name is worked out once for that ';'.
class CReferenceEnds {
public:
    explicit CReferenceEnds(std::string_view text) : text_(text) {}

    // Whether the reference of the kind (`hex`) that the ';' at `semicolon` ends, whose mark can
    // be no earlier than `mark`, names no character; false also when the parser reads no
    // character there (a digit that is none).
    bool NamesNoCharacter(size_t semicolon, size_t mark, bool hex) {
        End& end = ends_[hex ? 1 : 0];
        if (end.semicolon != semicolon) {
            end = Examine(semicolon, hex);
        }
        return end.valid && end.lastMark >= mark && end.namesNoCharacter;
    }

private:
    struct End {
        size_t semicolon = std::string_view::npos;
        size_t lastMark = 0;
        bool valid = false;
        bool namesNoCharacter = false;
    };

    End Examine(size_t semicolon, bool hex) const {
        End end;
        end.semicolon = semicolon;
        end.lastMark = text_.rfind(hex ? 'x' : '#', semicolon);
        if (end.lastMark == std::string_view::npos) {
            return end;
        }
        uint32_t number = 0;  // held at one above the last character once it is beyond
        for (size_t at = end.lastMark + 1; at < semicolon; ++at) {
            const int digit = DigitValue(text_[at], hex);
            if (digit < 0) {
                return end;
            }
            if (number <= kLastCharacter) {
                number = std::min(number * (hex ? 16 : 10) + static_cast<uint32_t>(digit),
                                  kLastCharacter + 1);
            }
        }
        end.valid = true;
        end.namesNoCharacter =
            number == 0 || (number >= 0xD800 && number <= 0xDFFF) || number > kLastCharacter;
        return end;
    }

    std::string_view text_;
    End ends_[2];
};

}  // namespace

std::vector<BadReference> FindBadReferences(std::string_view text) {
    std::vector<BadReference> found;
    CReferenceEnds ends(text);
    size_t semicolon = 0;
    for (size_t pos = text.find("&#"); pos != std::string_view::npos;
         pos = text.find("&#", pos + 1)) {
        if (pos + 2 >= text.size()) {
            break;  // the parser takes such a '&' as it stands
        }
        const bool hex = text[pos + 2] == 'x';
        const size_t digits = pos + (hex ? 3 : 2);
        if (semicolon < digits) {
            semicolon = text.find(';', digits);
            if (semicolon == std::string_view::npos) {
                break;  // no reference can end any more
            }
        }
        // The mark after "&#" at the earliest: for "&#x" its 'x', for "&#" its '#'.
        if (ends.NamesNoCharacter(semicolon, pos + (hex ? 2 : 1), hex)) {
            found.push_back({pos, semicolon + 1 - pos});
        }
    }
    return found;
}

ParseOutcome OutcomeOf(const TiXmlDocument& document, const char* parseEnd) {
    ParseOutcome outcome;
    outcome.error = document.Error();
    outcome.stoppedInNode = parseEnd == nullptr;
    for (const TiXmlNode* node = document.FirstChild(); node != nullptr;
         node = node->NextSibling()) {
        ++outcome.topLevelNodes;
    }
    return outcome;
}

std::optional<size_t> FirstReadReference(const std::string& text,
                                         const std::vector<BadReference>& references,
                                         const ParseOutcome& outcome, int tabSize) {
    // Whether the parse ends otherwise once the first `count` references fail the parser: a 'g'
    // before the ';' is a digit that is none where the reference is read, and a plain letter
    // anywhere else.
    auto failingChangesTheParse = [&](size_t count) {
        std::string failing;
        failing.reserve(text.size() + count);
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t semicolon = references[i].offset + references[i].length - 1;
            failing.append(text, from, semicolon - from);
            failing += 'g';
            from = semicolon;
        }
        failing.append(text, from);
        TiXmlDocument probe;
        probe.SetTabSize(tabSize);
        const char* end = probe.Parse(failing.c_str(), nullptr, TIXML_ENCODING_UTF8);
        return !(OutcomeOf(probe, end) == outcome);
    };
    if (references.empty() || !failingChangesTheParse(references.size())) {
        return std::nullopt;
    }
    // The fewest references whose failing changes the parse: the last of them is read.
    size_t low = 1;
    size_t high = references.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (failingChangesTheParse(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low - 1;
}
