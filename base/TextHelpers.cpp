/*
 * Small text and byte helpers: trimming, splitting into copied pieces, field and key lookups,
 * ";"-list access, integer parsing, and hex encoding and dumps. Splitting runs through
 * ForEachPiece via SplitInto, which appends, so callers' vectors keep what they held. ";"-list
 * reads and writes share FindListPiece, so both act on the same first matching piece.
 */
#include "base/TextHelpers.h"

#include <climits>
#include <cstring>

namespace {

bool IsTrimmed(char c) {
    // Blanks plus tab, LF, VT, FF and CR (codes 9 to 13).
    return c == ' ' || (c >= 9 && c <= 13);
}

void SplitInto(std::string_view text, std::string_view separator,
               std::vector<std::string>& pieces) {
    // Appends without clearing `pieces`, so repeated calls accumulate.
    ForEachPiece(text, separator,
                 [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr const char* kHexDigits = "0123456789ABCDEF";

// The piece of a ";"-list named `key`: its start and end (end at the ";" or the list's end) and
// the position just after its "=". False when no piece has that name.
bool FindListPiece(std::string_view list, std::string_view key, size_t& start, size_t& end,
                   size_t& valueStart) {
    size_t pos = 0;
    while (pos < list.size()) {
        size_t next = list.find(';', pos);
        size_t pieceEnd = next == std::string_view::npos ? list.size() : next;
        std::string_view piece = list.substr(pos, pieceEnd - pos);
        size_t eq = piece.find('=');
        // For "P.0=1;P.1=80;" and key "P.1" the second piece matches: start 6, end 12, valueStart
        // 10. Pieces without "=" never match, and the value is not trimmed.
        if (eq != std::string_view::npos && TrimView(piece.substr(0, eq)) == key) {
            start = pos;
            end = pieceEnd;
            valueStart = pos + eq + 1;
            return true;
        }
        // A last piece with no trailing ";" ends the search.
        if (next == std::string_view::npos) {
            break;
        }
        pos = next + 1;
    }
    return false;
}

}  // namespace

std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void TrimString(std::string& text) {
    size_t end = text.size();
    // The end is found first, so the start scan stops at it and an all-blank text becomes empty.
    while (end > 0 && IsTrimmed(text[end - 1])) {
        --end;
    }
    size_t start = 0;
    while (start < end && IsTrimmed(text[start])) {
        ++start;
    }
    text = text.substr(start, end - start);
}

bool SplitLines(const char* text, std::vector<std::string>& pieces) {
    // A null text is refused before any view of it is made; pieces stay as they were.
    if (text == nullptr) {
        return false;
    }
    SplitInto(text, "\r\n", pieces);
    return true;
}

bool SplitBySeparator(const char* text, std::vector<std::string>& pieces, char separator) {
    if (text == nullptr) {
        return false;
    }
    // The separator is viewed in place as a one-character string, which lives only for this call.
    SplitInto(text, std::string_view(&separator, 1), pieces);
    return true;
}

bool SplitByComma(const char* text, std::vector<std::string>& pieces) {
    return SplitBySeparator(text, pieces, ',');
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    SplitInto(text, separator, pieces);
    return pieces;
}

bool GetField(std::string_view text, char separator, int index, std::string& out, bool toEnd) {
    // Cleared first, so every false return leaves `out` empty.
    out.clear();
    if (text.empty() || index < 0) {
        return false;
    }
    size_t start = 0;
    // For "a,b,c" index 1 gives "b", or "b,c" with toEnd. For "a,b," index 2 gives an empty field
    // and true, while index 3 fails.
    for (int i = 0; i < index; ++i) {
        size_t next = text.find(separator, start);
        if (next == std::string_view::npos) {
            return false;
        }
        start = next + 1;
    }
    if (toEnd) {
        out = text.substr(start);
    } else {
        size_t end = text.find(separator, start);
        out = text.substr(start,
                          end == std::string_view::npos ? std::string_view::npos : end - start);
    }
    return true;
}

bool GetKeyValue(const char* text, const char* key, std::string& value) {
    if (text == nullptr || key == nullptr) {
        return false;
    }
    std::vector<std::string> lines;
    // Only CR LF separates lines. The first matching line wins, and `value` is left as it was when
    // none matches.
    SplitLines(text, lines);
    for (const std::string& line : lines) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, eq);
        TrimString(name);
        if (name == key) {
            value = line.substr(eq + 1);
            TrimString(value);
            return true;
        }
    }
    return false;
}

bool ParseInt(std::string_view text, int& out) {
    std::string s(text);
    TrimString(s);
    if (s.empty()) {
        return false;
    }
    // Only a leading "-" is accepted as a sign; a "+" fails the digit check.
    size_t i = s[0] == '-' ? 1 : 0;
    long long value = 0;
    for (size_t j = i; j < s.size(); ++j) {
        if (s[j] < '0' || s[j] > '9') {
            return false;
        }
        value = value * 10 + (s[j] - '0');
        // Allows one past INT_MAX so that "-2147483648" reaches INT_MIN. Checking inside the loop
        // also keeps long long from overflowing on long digit strings.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return false;  // does not fit an int
        }
    }
    value = i == 1 ? -value : value;
    // Only the positive side can exceed here: "2147483648" passes the loop but is refused now.
    if (value > INT_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

void ByteToHex(uint8_t byte, char out[3]) {
    // Upper-case digits, high nibble first: 0xAB gives "AB".
    out[0] = kHexDigits[byte >> 4];
    out[1] = kHexDigits[byte & 0x0F];
    out[2] = '\0';
}

void BytesToHex(const void* bytes, size_t count, std::string& out) {
    out.clear();
    out.reserve(count * 2);
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        out += kHexDigits[p[i] >> 4];
        out += kHexDigits[p[i] & 0x0F];
    }
}

bool HexToBytes(std::string_view text, uint8_t* out, size_t capacity) {
    // A trailing odd digit is left out of count, so "ABC" converts one byte. An empty text
    // succeeds and writes nothing.
    size_t count = text.size() / 2;
    if (capacity < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        int hi = HexDigitValue(text[2 * i]);
        int lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

void FormatHexDump(std::string& out, const void* bytes, size_t count, int width) {
    out.clear();
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Each byte takes three characters ("41 "), with one less for the row: width 49 gives 16 per
    // row. A width of 3 or less makes perRow 0, and all bytes then go on a single row.
    size_t perRow = width > 0 ? static_cast<size_t>((width - 1) / 3) : 0;
    std::string hex;
    std::string chars;
    for (size_t i = 0; i < count; ++i) {
        hex += kHexDigits[p[i] >> 4];
        hex += kHexDigits[p[i] & 0x0F];
        hex += ' ';
        // Printable ASCII, 0x20 to 0x7E, shows as itself; any other byte shows as '.'.
        chars += (p[i] >= 0x20 && p[i] <= 0x7E) ? static_cast<char>(p[i]) : '.';
        bool rowFull = perRow != 0 && (i + 1) % perRow == 0;
        bool last = i + 1 == count;
        if (rowFull || last) {
            if (last && perRow != 0 && !rowFull) {
                // Pads the short last row so its " - " lines up: perRow 3 and count 4 leave one
                // byte, padded by 3 * (3 - 1) = 6 blanks.
                hex.append(3 * (perRow - (count % perRow)), ' ');
            }
            out += hex + " - " + chars + "\n";
            hex.clear();
            chars.clear();
        }
    }
}

void ControlCharsToNames(std::string& text) {
    static constexpr const char* kNames[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Cast to unsigned so bytes from 128 up are not negative and pass through unchanged; 127
        // stays as well.
        auto u = static_cast<unsigned char>(c);
        if (u < 32) {
            out += '<';
            out += kNames[u];
            out += '>';
        } else {
            out += c;
        }
    }
    text = std::move(out);
}

bool IsAsciiString(std::string_view text) {
    // An empty text counts as ASCII.
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 128) {
            return false;
        }
    }
    return true;
}

bool GetListValue(std::string_view list, std::string_view key, std::string& value) {
    size_t start = 0;
    size_t end = 0;
    size_t valueStart = 0;
    if (list.empty() || !FindListPiece(list, key, start, end, valueStart)) {
        return false;
    }
    // The value runs to the ";" or the list's end and is copied untrimmed.
    value.assign(list.substr(valueStart, end - valueStart));
    return true;
}

bool SetListValue(std::string& list, std::string_view key, std::string_view value) {
    size_t start = 0;
    size_t end = 0;
    size_t valueStart = 0;
    if (list.empty() || !FindListPiece(list, key, start, end, valueStart)) {
        return false;
    }
    std::string piece;
    piece.reserve(key.size() + 1 + value.size());
    // The piece is rebuilt from `key` as given, so blanks around the old name are dropped. In
    // "P.0=1; P.1 =80", setting "P.1" to 9 gives "P.0=1;P.1=9".
    piece.append(key).append("=").append(value);
    list.replace(start, end - start, piece);
    return true;
}
