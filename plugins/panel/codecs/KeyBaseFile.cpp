#include "panel/codecs/KeyBaseFile.h"

#include <cerrno>
#include <utility>

#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/TextFileBytes.h"
#include "base/TextHelpers.h"
#include "panel/codecs/KeyText.h"

namespace panel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr unsigned kKeyFileMode = 0600;

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t length = Utf8CharLength(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

// The lines of a text: each ends at CR LF, LF or CR; an end at the very end adds no empty line.
std::vector<std::string> SplitAtLineEnds(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.substr(end, kLineEnd.size()) == kLineEnd ? kLineEnd.size() : 1);
    }
    return lines;
}

// The text an import reads from a file's bytes (after its byte order mark): UTF-8 when the bytes
// are valid UTF-8 as a whole, else windows-1251.
std::string DecodeKeyFileText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

// Whether a file of these bytes imports as exactly this text.
bool ReadsBackAs(std::string_view bytes, std::string_view text) {
    std::string_view read;
    int error = 0;
    return TakeTextFileBytes(bytes, read, error) && DecodeKeyFileText(read) == text;
}

}  // namespace

KeyEntry SplitKeyEntry(std::string_view value) {
    size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) {
        return {};
    }
    return {std::string(value.substr(0, semicolon)), std::string(value.substr(semicolon + 1))};
}

bool IsValidKeyEntry(std::string_view value) {
    if (value.empty()) {
        return true;
    }
    size_t semicolon = value.find(';');
    return semicolon != std::string_view::npos &&
           (semicolon == 0 || CheckKeyText(value.substr(0, semicolon)));
}

std::string FormatKeyBaseFile(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) {
        text += value;
        text += kLineEnd;
    }
    // windows-1251, which other installations read, where it holds every owner and its bytes
    // read back as written; else UTF-8, which always does: windows-1251 bytes may happen to be
    // valid UTF-8 ("ВІ" is C2 B2, read as "²") or to begin like a byte order mark.
    std::string cp1251;
    if (TryUtf8ToCp1251(text, cp1251) && ReadsBackAs(cp1251, text)) {
        return cp1251;
    }
    // A text that itself begins with a byte order mark keeps it behind the one an import skips.
    if (text.starts_with(kUtf8ByteOrderMark)) {
        text.insert(0, kUtf8ByteOrderMark);
    }
    return text;
}

KeyBaseImport ParseKeyBaseFile(std::string_view bytes, size_t slots) {
    KeyBaseImport result;
    bytes = bytes.substr(0, bytes.find('\0'));
    result.values = SplitAtLineEnds(DecodeKeyFileText(bytes));
    if (result.values.size() > slots) {
        result.values.resize(slots);
    }
    for (size_t i = 0; i < result.values.size(); ++i) {
        if (!IsValidKeyEntry(result.values[i])) {
            result.invalidLines.push_back(i + 1);
        }
    }
    return result;
}

KeyFileRead ReadKeyBaseFile(const std::string& path, std::string& bytes, size_t limit) {
    std::string content;
    if (!ReadWholeFile(path, content, 0, limit)) {
        return errno == EFBIG ? KeyFileRead::TooLarge : KeyFileRead::CannotOpen;
    }
    std::string_view text;
    int error = 0;
    if (!TakeTextFileBytes(content, text, error)) {
        bytes = std::move(content);
        errno = error;
        return KeyFileRead::NotText;
    }
    bytes = text;
    return KeyFileRead::Ok;
}

bool WriteKeyBaseFile(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteFileAtomically(path, bytes, &error, kKeyFileMode);
}

}  // namespace panel
