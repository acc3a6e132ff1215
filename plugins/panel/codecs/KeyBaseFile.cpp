#include "panel/codecs/KeyBaseFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Cp1251.h"
#include "base/FileHelpers.h"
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

size_t CountUtf8Chars(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) {
        size_t length = Utf8CharLength(text, pos);
        pos += length == 0 ? 1 : length;
    }
    return count;
}

bool IsStorableKey(std::string_view key, KeyEntryMode mode) {
    if (key.empty()) {
        return true;
    }
    if (mode == KeyEntryMode::Passwords) {
        return EncodePasswordAsKey(DecodeKeyToPassword(key)) == key;
    }
    return CheckKeyText(key);
}

// Closes a file descriptor when it goes out of scope.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

}  // namespace

KeyEntry SplitKeyEntry(std::string_view value) {
    size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) {
        return {};
    }
    return {std::string(value.substr(0, semicolon)), std::string(value.substr(semicolon + 1))};
}

bool IsStorableKeyEntry(std::string_view value, KeyEntryMode mode) {
    if (value.empty()) {
        return true;
    }
    size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) {
        return false;
    }
    std::string_view owner = value.substr(semicolon + 1);
    return IsStorableKey(value.substr(0, semicolon), mode) &&
           owner.find_first_of("\r\n") == std::string_view::npos &&
           CountUtf8Chars(owner) <= kKeyOwnerMaxChars;
}

std::string FormatKeyBaseFile(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) {
        text += Utf8ToCp1251(value);
        text += kLineEnd;
    }
    return text;
}

KeyBaseImport ParseKeyBaseFile(std::string_view bytes, size_t slots, KeyEntryMode mode) {
    KeyBaseImport result;
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    std::vector<std::string> lines = SplitText(text, kLineEnd);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsStorableKeyEntry(lines[i], mode)) {
            result.badLine = i + 1;
            return result;
        }
    }
    if (lines.size() > slots) {
        lines.resize(slots);
    }
    result.values = std::move(lines);
    result.accepted = true;
    return result;
}

KeyFileRead ReadKeyBaseFile(const std::string& path, std::string& bytes, size_t limit) {
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = file.fd;
    if (fd < 0) {
        return KeyFileRead::CannotOpen;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return KeyFileRead::CannotOpen;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        return KeyFileRead::TooLarge;
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return KeyFileRead::CannotOpen;
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
        if (content.size() > limit) {
            return KeyFileRead::TooLarge;  // grew while being read
        }
    }
    bytes = std::move(content);
    return KeyFileRead::Ok;
}

bool WriteKeyBaseFile(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteFileAtomically(path, bytes, &error, kKeyFileMode);
}

}  // namespace panel
