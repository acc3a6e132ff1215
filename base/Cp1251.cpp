/*
 * Converts between UTF-8, the text inside the program, and windows-1251 bytes. Every conversion is
 * built from two local pieces. One is a strict UTF-8 decoder that refuses overlong forms,
 * surrogate halves and code points above 0x10FFFF. The other is a 128-entry table of the high
 * bytes, which AppendCp1251AsUtf8 reads forward and ReverseTable, built once on first use, reads
 * backward. Convert drives the UTF-8 to windows-1251 direction for both the lenient and the
 * failing entry points. RepairUtf8, the field readers and writers and WideToAnsi use the same
 * pieces.
 */
#include "base/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Unicode code points of the bytes 0x80 to 0xFF.
constexpr std::array<uint16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Picks one to four bytes by the code point's range; 0xE9, for example, becomes 0xC3 (0xC0 | 0xE9
// >> 6) and then 0xA9 (0x80 | 0xE9 & 0x3F).
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at text[pos]; returns its length, 0 when it is invalid.
size_t DecodeUtf8(std::string_view text, size_t pos, uint32_t& cp) {
    // The caller keeps pos below text.size(): DecodeUtf8Char checks it, and the other callers'
    // loops run only while pos < size.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t b0 = byte(pos);
    size_t length;
    uint32_t min;
    // The lead byte gives the length, the payload bits it carries and the least code point that
    // length may encode; for C3 A9 that is length 2, cp starting at 0x03 and min 0x80.
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, which also keeps the loop below from
    // reading past the text.
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    // An overlong form falls below min and is refused (C0 80 carries 0, under 0x80), as are
    // surrogate halves and values past the Unicode range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Reverse table from code points below 0x2200 (all that windows-1251 holds) to bytes; 0: none.
const std::array<uint8_t, 0x2200>& ReverseTable() {
    // A function-local static, so it is built once on the first call with thread-safe
    // initialisation; slot 0 is never written by a high byte, so 0 can mean absent.
    static const std::array<uint8_t, 0x2200> table = [] {
        std::array<uint8_t, 0x2200> t{};
        for (size_t i = 0; i < kHighHalf.size(); ++i) {
            t[kHighHalf[i]] = static_cast<uint8_t>(0x80 + i);
        }
        return t;
    }();
    return table;
}

// The windows-1251 byte of a character; false when windows-1251 lacks it.
bool EncodeCp1251(uint32_t cp, char& byte) {
    // ASCII maps to itself without the table.
    if (cp < 0x80) {
        byte = static_cast<char>(cp);
        return true;
    }
    // A larger code point fails here rather than index past the table; a zero slot means no byte
    // maps to it.
    if (cp < ReverseTable().size() && ReverseTable()[cp] != 0) {
        byte = static_cast<char>(ReverseTable()[cp]);
        return true;
    }
    return false;
}

// What a conversion makes of what windows-1251 cannot hold.
enum class Missing {
    kQuestionMark,  // a character it lacks, and each byte of invalid UTF-8, becomes '?'
    kFail,          // invalid UTF-8 fails the conversion; a character it lacks becomes '?'
};

// Converts; false only for invalid UTF-8 with Missing::kFail.
bool Convert(std::string_view text, std::string& out, Missing missing) {
    // out is cleared first, which is why TryUtf8ToCp1251 passes its own buffer to keep `out`
    // untouched on failure.
    out.clear();
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp = 0;
        size_t length = DecodeUtf8(text, pos, cp);
        if (length == 0) {
            if (missing == Missing::kFail) {
                return false;
            }
            // An invalid sequence costs one byte and yields one '?', and decoding resumes at the
            // next byte, so a broken three-byte sequence can yield up to three '?'.
            out += '?';
            ++pos;
            continue;
        }
        // EncodeCp1251 writes the byte only on success, so a character windows-1251 lacks keeps
        // the '?' set here.
        char byte = '?';
        EncodeCp1251(cp, byte);
        out += byte;
        pos += length;
    }
    return true;
}

// Lower-cases by fixed offsets, so no locale is consulted; every code point outside these ranges
// comes back unchanged.
uint32_t LowerCodePoint(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    if (cp >= 0x0410 && cp <= 0x042F) {  // А..Я
        return cp + 0x20;
    }
    // This row lies 0x50 below its lower case, not 0x20 like the main alphabet: 0x0401 becomes
    // 0x0451.
    if (cp >= 0x0400 && cp <= 0x040F) {  // Ѐ..Џ, Ё among them
        return cp + 0x50;
    }
    if (cp == 0x0490) {  // Ґ
        return 0x0491;
    }
    return cp;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // The reservation is an estimate; the string grows past it if the output needs more.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        AppendCp1251AsUtf8(out, c);
    }
    return out;
}

size_t Utf8CharLength(std::string_view text, size_t pos) {
    uint32_t cp = 0;
    return DecodeUtf8Char(text, pos, cp);
}

size_t DecodeUtf8Char(std::string_view text, size_t pos, uint32_t& cp) {
    // Bounds the position, which DecodeUtf8 itself does not check.
    return pos < text.size() ? DecodeUtf8(text, pos, cp) : 0;
}

bool Cp1251ByteOf(uint32_t cp, char& byte) {
    return EncodeCp1251(cp, byte);
}

void AppendCp1251AsUtf8(std::string& out, char byte) {
    auto b = static_cast<uint8_t>(byte);
    // ASCII passes as it is; a high byte indexes the table by its distance from 0x80.
    AppendUtf8(out, b < 0x80 ? b : kHighHalf[b - 0x80]);
}

bool RepairUtf8(std::string& text) {
    // First pass: find the first byte that starts no valid character; the ASCII test skips the
    // decoder in the common case.
    size_t pos = 0;
    for (size_t length; pos < text.size(); pos += length) {
        length = static_cast<uint8_t>(text[pos]) < 0x80 ? 1 : Utf8CharLength(text, pos);
        if (length == 0) {
            break;
        }
    }
    // Nothing invalid: the text stays untouched and is never copied.
    if (pos == text.size()) {
        return false;
    }
    // The valid prefix is copied as it is; after it, each invalid byte becomes one windows-1251
    // character and valid sequences are kept whole.
    std::string out(text, 0, pos);
    out.reserve(text.size() + 16);
    while (pos < text.size()) {
        const size_t length = Utf8CharLength(text, pos);
        if (length == 0) {
            AppendCp1251AsUtf8(out, text[pos++]);
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    text = std::move(out);
    return true;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    // The result of Convert is not checked: with kQuestionMark it always returns true.
    Convert(text, out, Missing::kQuestionMark);
    return out;
}

bool FitsCp1251(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, cp);
        char byte = 0;
        if (length == 0 || !EncodeCp1251(cp, byte)) {
            return false;
        }
        pos += length;
    }
    return true;
}

bool TryUtf8ToCp1251(std::string_view text, std::string& out) {
    std::string converted;
    // Converts into a local string, so `out` keeps its old value on failure and may be the very
    // string `text` views, as in Utf8ToAnsi.
    if (!Convert(text, converted, Missing::kFail)) {
        return false;
    }
    out = std::move(converted);
    return true;
}

void AnsiToUtf8(std::string& text) {
    // Every byte appends one character, so this conversion cannot fail.
    text = Cp1251ToUtf8(text);
}

void Utf8ToAnsi(std::string& text) {
    // Invalid UTF-8 leaves text as it was.
    TryUtf8ToCp1251(text, text);
}

char* WideToAnsi(const char16_t* text, char* out, size_t capacity) {
    if (text == nullptr || out == nullptr) {
        return nullptr;
    }
    // A zero capacity leaves no room even for the terminating zero, so out comes back unwritten.
    if (capacity == 0) {
        return out;
    }
    std::string utf8;
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t cp = text[i];
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The terminating zero is no low surrogate, so
        // the look-ahead stops there.
        if (cp >= 0xD800 && cp <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate half becomes '?'.
            cp = '?';
        }
        AppendUtf8(utf8, cp);
    }
    // One byte is held back for the zero; with capacity 4 and the text 61 C3 A9 C3 A9, the cut
    // keeps 61 C3 A9.
    std::string_view cut = CutUtf8(utf8, capacity - 1);
    std::memcpy(out, cut.data(), cut.size());
    out[cut.size()] = '\0';
    return out;
}

void WriteCp1251Field(std::string_view text, uint8_t* field, size_t size) {
    if (size == 0) {
        return;
    }
    // Zeroing the whole field first leaves a terminating zero and no remains of an earlier value;
    // single-byte windows-1251 cannot be cut inside a character.
    std::memset(field, 0, size);
    std::string bytes = Utf8ToCp1251(text);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), size - 1));
}

std::string ReadCp1251Field(const uint8_t* field, size_t size) {
    size_t length = 0;
    // A field filled to its width has no zero, so the scan stops at size.
    while (length < size && field[length] != 0) {
        ++length;
    }
    return Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field), length));
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // text[maxBytes] exists because the text is longer; with 61 C3 A9 and maxBytes 2 it is A9, so
    // end steps back to 1 and only the first byte stays.
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that would be cut.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

void ToLowerRussian(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp = 0;
        size_t length = DecodeUtf8(text, pos, cp);
        if (length == 0) {
            out += text[pos++];  // not UTF-8: kept as it is
            continue;
        }
        AppendUtf8(out, LowerCodePoint(cp));
        pos += length;
    }
    text = std::move(out);
}
