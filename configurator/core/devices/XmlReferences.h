#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TiXmlDocument;

// Numeric character references that name no character: zero, a surrogate (U+D800 to U+DFFF) or
// a number above U+10FFFF. A text where the parser reads one as a character does not parse.

// A numeric character reference that names no character, in the text the parser reads.
struct BadReference {
    size_t offset = 0;
    size_t length = 0;
};

// The numeric character references of a text that name no character, found as TinyXML finds
// references: from "&#" (hexadecimal after "&#x") to the first ';' after it, the digits being
// those between the last '#' (or 'x') before that ';' and the ';' (no digits name zero).
// Wherever they stand: in a comment too.
std::vector<BadReference> FindBadReferences(std::string_view text);

// How a parse of a whole text ended, as far as it tells where the parser stopped.
struct ParseOutcome {
    bool error = false;
    bool stoppedInNode = false;  // TiXmlDocument::Parse returned null
    size_t topLevelNodes = 0;
    bool operator==(const ParseOutcome&) const = default;
};
ParseOutcome OutcomeOf(const TiXmlDocument& document, const char* parseEnd);

// Which of `references` (in the order of the text) the parser reads as characters of a text or a
// value, rather than as part of a comment, a CDATA section, an unknown node, an unquoted
// attribute value or what follows the last node at document level: the index of the first such,
// or nothing. `text` is the parser's text, ending in zero bytes, whose parse in UTF-8 ended in
// `outcome`. A 'g' before a reference's ';' makes it one that the parser fails on, and parses of
// the text tell whether the parse then ends otherwise (a binary search, so a few parses at most).
std::optional<size_t> FirstReadReference(const std::string& text,
                                         const std::vector<BadReference>& references,
                                         const ParseOutcome& outcome, int tabSize);
