#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Removes characters 9 to 13 and blanks from both ends.
void TrimString(std::string& text);
// The same for a view: the part of `text` without them.
std::string_view TrimView(std::string_view text);

// Calls visit(piece) for every piece of `text` between separators, as SplitText gives them, but
// as views into `text`: nothing is copied.
template <class Visit>
void ForEachPiece(std::string_view text, std::string_view separator, Visit&& visit) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t next = text.find(separator, pos);
        if (next == std::string_view::npos) {
            visit(text.substr(pos));
            return;
        }
        visit(text.substr(pos, next - pos));
        pos = next + separator.size();
    }
}

// Append the pieces of `text` between separators. An empty text appends nothing, a separator at
// the end adds no empty last piece, adjacent separators add an empty piece.
bool SplitLines(const char* text, std::vector<std::string>& pieces);  // separator CR LF
bool SplitBySeparator(const char* text, std::vector<std::string>& pieces, char separator);
bool SplitByComma(const char* text, std::vector<std::string>& pieces);
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// ";"-lists: pieces separated by ";", each a name, "=" and a value, such as "P.0=1;P.1=80;".
// Blanks around a name do not count; a value is taken as it stands.

// The value of the first piece named `key`. False (value untouched) when there is none.
bool GetListValue(std::string_view list, std::string_view key, std::string& value);
// Replaces the first piece named `key` by key + "=" + value; everything else stays byte for byte.
// False, list unchanged, when no piece has that name (a missing key is not appended).
bool SetListValue(std::string& list, std::string_view key, std::string_view value);

// The field of that index (from 0) of the text split at the separator; with `toEnd` the field
// and everything after it. False for an empty text or too few fields (out is empty then).
bool GetField(std::string_view text, char separator, int index, std::string& out, bool toEnd);

// First CR LF line whose trimmed text before its first "=" equals the key exactly; value is the
// trimmed text after the "=". Lines without "=" are skipped.
bool GetKeyValue(const char* text, const char* key, std::string& value);

// A trimmed, non-empty text of decimal digits with an optional leading "-" (a lone "-" is 0).
bool ParseInt(std::string_view text, int& out);

void ByteToHex(uint8_t byte, char out[3]);
void BytesToHex(const void* bytes, size_t count, std::string& out);
// Pairs of hex digits (either case) to bytes; a trailing odd digit is ignored. False when the
// capacity is smaller than half the text or a digit is invalid (earlier bytes are written).
bool HexToBytes(std::string_view text, uint8_t* out, size_t capacity);

// Hex dump with (width - 1) / 3 bytes per row: "41 42 0D <pad> - AB.\n".
void FormatHexDump(std::string& out, const void* bytes, size_t count, int width);

// Replaces each character 0 to 31 by "<" + its ASCII abbreviation + ">".
void ControlCharsToNames(std::string& text);

bool IsAsciiString(std::string_view text);
