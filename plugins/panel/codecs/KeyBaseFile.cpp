#include "panel/codecs/KeyBaseFile.h"

#include <algorithm>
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
    // windows-1251, which other installations read, as long as it holds every owner; else UTF-8,
    // which the import tells apart, so that no owner comes back changed.
    const bool cp1251 = std::all_of(values.begin(), values.end(), FitsCp1251);
    std::string text;
    for (const std::string& value : values) {
        text += cp1251 ? Utf8ToCp1251(value) : value;
        text += kLineEnd;
    }
    return text;
}

KeyBaseImport ParseKeyBaseFile(std::string_view bytes, size_t slots) {
    KeyBaseImport result;
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    result.values = SplitAtLineEnds(text);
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
