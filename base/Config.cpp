/*
 * Keeps an ini file as an ordered list of sections, each an ordered list of key/value entries,
 * with comment lines stored under the key ";". Read clears the store, reads the file, checks that
 * it is text and hands it to ParseText, which fills the store through AddSection and SetValue.
 * ToText renders the store back, and Save writes that text over the file. Read and Save record the
 * path and the identity of the file they saw, and Save passes that identity on so that the file it
 * replaces must be the one last read or written. A read error blocks Save until SetFolder or a
 * later successful Read clears it.
 */
#include "base/Config.h"

#include <cerrno>
#include <climits>
#include <new>
#include <utility>

#include "base/FileHelpers.h"
#include "base/SystemErrors.h"
#include "base/TextFileBytes.h"
#include "base/TextHelpers.h"

CConfig::CConfig(const char* fileName, bool programFolder)
    : folder_(programFolder ? GetExecutableFolder() : GetCurrentFolder()) {
    // A null name keeps the file name empty, so GetPath gives the folder alone until Load sets
    // one.
    if (fileName != nullptr) {
        fileName_ = fileName;
    }
}

bool CConfig::Load(const char* fileName) {
    // A null name leaves both the name and the store untouched.
    if (fileName == nullptr) {
        return false;
    }
    fileName_ = fileName;
    return Read();
}

std::string CConfig::GetPath() const {
    // An empty folder yields the bare file name, which opening resolves against the current
    // directory.
    if (folder_.empty() || folder_.back() == '/') {
        return folder_ + fileName_;
    }
    return folder_ + "/" + fileName_;
}

bool CConfig::Read() {
    // The store is cleared first, so a failed read leaves it empty rather than holding stale
    // entries.
    Clear();
    readError_ = 0;
    readErrorText_.clear();
    knownPath_.clear();
    knownFile_ = FileIdentity{};
    const std::string path = GetPath();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, 0, WholeFileBounds{}, knownFile_)) {
        // errno is captured at once and restored before returning, since the calls in between may
        // change it.
        const int error = errno;
        knownFile_ = FileIdentity{};
        if (error != ENOENT && error != ENOTDIR) {
            SetReadError(error);
        } else {
            knownPath_ = path;  // none there: a file made meanwhile is another program's
        }
        errno = error;
        return false;
    }
    knownPath_ = path;
    std::string_view text;
    int notText = 0;
    if (!TakeTextFileBytes(bytes, text, notText)) {
        // notText carries the error code, and NotTextReason turns it and the bytes into the
        // message.
        SetReadError(notText, NotTextReason(bytes, notText));
        return false;
    }
    try {
        ParseText(text);
    } catch (const std::bad_alloc&) {
        // Told and kept as a file that cannot be read.
        Clear();
        SetReadError(ENOMEM);
        return false;
    }
    return true;
}

void CConfig::SetReadError(int error, std::string text) {
    readError_ = error;
    readErrorText_ = text.empty() ? SystemErrorText(error) : std::move(text);
    errno = error;
}

namespace {

// Splits ini text into lines. CR LF and a lone LF end a line; a CR not followed by LF stays in
// the line. A last line without an end is a line too.
std::vector<std::string_view> IniLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Example: "a\r\nb\rc" gives "a" and "b\rc". A CR is dropped only when it lies inside
            // the current line (i > start) and directly precedes the LF.
            size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

std::string Trimmed(std::string_view text) {
    std::string s(text);
    TrimString(s);
    return s;
}

}  // namespace

void CConfig::ParseText(std::string_view text) {
    std::string current;  // empty: lines are ignored until the next new section header
    for (std::string_view rawLine : IniLines(text)) {
        std::string line = Trimmed(rawLine);
        if (line.empty()) {
            continue;
        }
        if (line[0] == ';') {
            if (!current.empty()) {
                // The text after ";" is kept as it is, so "; note" stores " note" and ToText
                // writes it back unchanged.
                SetValue(current, kCommentKey, std::string_view(line).substr(1));
            }
            continue;
        }
        if (line[0] == '[') {
            // A malformed header or an empty name leaves current unchanged, so the lines after it
            // still go to the previous section.
            if (line.size() < 2 || line.back() != ']') {
                continue;
            }
            std::string name = Trimmed(std::string_view(line).substr(1, line.size() - 2));
            if (name.empty()) {
                continue;
            }
            if (FindSection(name) != nullptr) {
                current.clear();  // a repeated section and everything below it is ignored
            } else {
                AddSection(name);
                current = name;
            }
            continue;
        }
        if (current.empty()) {
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            // A line without "=" becomes a key with an empty value, which ToText writes back as
            // "key=".
            SetValue(current, line, "");
            continue;
        }
        std::string key = Trimmed(std::string_view(line).substr(0, eq));
        if (key.empty()) {
            // A line such as "=value" that has no key is dropped.
            continue;
        }
        SetValue(current, key, Trimmed(std::string_view(line).substr(eq + 1)));
    }
}

std::string CConfig::ToText() const {
    std::string out;
    for (const ConfigSection& section : sections_) {
        // Lines end in CR LF and a blank line follows each section; ParseText reads this text back
        // to the same store.
        out += "[" + section.name + "]\r\n";
        for (const ConfigEntry& e : section.entries) {
            if (IsComment(e)) {
                out += ";" + e.value + "\r\n";
            } else {
                out += e.key + "=" + e.value + "\r\n";
            }
        }
        out += "\r\n";
    }
    return out;
}

bool CConfig::Save(std::string* error, std::string* keptAside) {
    // Refusing here keeps a file that could not be parsed from being overwritten by a partial or
    // empty store.
    if (readError_ != 0) {
        if (error != nullptr) {
            *error = readErrorText_;
        }
        errno = readError_;
        return false;
    }
    // Written beside the old file and renamed over it: a failure leaves the old file intact.
    std::string path = GetPath();
    FileReplacement replacement;
    // The expected identity is passed only for the path last read or saved; after a change of
    // folder or name, the file found there is not compared.
    if (path == knownPath_) {
        replacement.expected = knownFile_;
    }
    const bool saved = WriteFileAtomically(path, ToText(), error, 0644, &replacement);
    // errno is captured right after the write, so the caller sees the write's own failure.
    const int failure = errno;
    if (!replacement.keptAside.empty()) {
        // Something was moved aside, so the recorded identity no longer describes any file at this
        // path.
        knownFile_ = FileIdentity{};  // the file there went aside
    }
    if (saved) {
        knownPath_.swap(path);
        // The written file becomes the known one, so the next Save expects exactly it.
        knownFile_ = replacement.written;
    }
    if (keptAside != nullptr) {
        keptAside->swap(replacement.keptAside);
    }
    errno = failure;
    return saved;
}

bool CConfig::GetValue(std::string_view section, std::string_view key, std::string& value) const {
    if (key.empty()) {
        return false;
    }
    const ConfigEntry* e = FindEntry(section, key);
    if (e == nullptr) {
        return false;
    }
    // Comment entries are never returned, because FindEntry rejects the comment key.
    value = e->value;
    return true;
}

std::string CConfig::GetString(std::string_view section, std::string_view key,
                               const char* defaultValue) const {
    std::string value;
    if (GetValue(section, key, value)) {
        return value;
    }
    return defaultValue != nullptr ? std::string(defaultValue) : std::string();
}

int64_t LeadingInt64(std::string_view text) {
    size_t i = 0;
    // Skips blanks and the control characters 9 to 13, from tab to CR.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range holds INT64_MIN.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // The bound stops value * 10 - digit from going below INT64_MIN. Example: with value
        // -922337203685477580 and digit 9, the bound is -922337203685477579, so value saturates.
        // With digit 8 the bound equals value, and the result is exactly INT64_MIN.
        if (value < (INT64_MIN + digit) / 10) {
            value = INT64_MIN;
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) {
        return value;
    }
    // "9223372036854775808" reaches INT64_MIN, which cannot be negated, so it saturates to
    // INT64_MAX. Text with no digits, such as "-" alone, gives 0.
    return value == INT64_MIN ? INT64_MAX : -value;
}

int LeadingInt(std::string_view text) {
    const int64_t value = LeadingInt64(text);
    // Clamps the 64-bit result, so "5000000000" gives INT_MAX.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

int CConfig::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::string value;
    if (!GetValue(section, key, value)) {
        return defaultValue;
    }
    // A key that is present but not numeric gives 0, not defaultValue: "abc" returns 0.
    return LeadingInt(value);
}

bool CConfig::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty()) {
        return false;
    }
    ConfigSection* s = FindSection(section);
    if (s == nullptr) {
        // A missing section is added on demand; push_back may move sections, which invalidates
        // pointers obtained earlier.
        sections_.push_back(ConfigSection{std::string(section), {}});
        s = &sections_.back();
    }
    // Comment entries are appended each time, so repeated comment lines all survive. Any other key
    // updates its first match in place, keeping the order of entries.
    if (key != kCommentKey) {
        for (ConfigEntry& e : s->entries) {
            if (e.key == key) {
                e.value = value;
                return true;
            }
        }
    }
    s->entries.push_back(ConfigEntry{std::string(key), std::string(value)});
    return true;
}

void CConfig::ReserveEntries(std::string_view section, size_t count) {
    if (section.empty()) {
        return;
    }
    ConfigSection* s = FindSection(section);
    if (s == nullptr) {
        sections_.push_back(ConfigSection{std::string(section), {}});
        s = &sections_.back();
    }
    // Also creates the section when it is missing, like SetValue does.
    s->entries.reserve(s->entries.size() + count);
}

bool CConfig::AddSection(std::string_view name) {
    if (name.empty() || FindSection(name) != nullptr) {
        return false;
    }
    sections_.push_back(ConfigSection{std::string(name), {}});
    return true;
}

const ConfigSection* CConfig::FindSection(std::string_view name) const {
    for (const ConfigSection& s : sections_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

ConfigSection* CConfig::FindSection(std::string_view name) {
    // Reuses the const lookup; dropping const only gives back the access the caller already has
    // through a non-const *this.
    return const_cast<ConfigSection*>(std::as_const(*this).FindSection(name));
}

const ConfigEntry* CConfig::FindEntry(std::string_view section, std::string_view key) const {
    if (key == kCommentKey) {
        return nullptr;
    }
    const ConfigSection* s = FindSection(section);
    if (s == nullptr) {
        return nullptr;
    }
    for (const ConfigEntry& e : s->entries) {
        if (e.key == key) {
            return &e;
        }
    }
    return nullptr;
}

int CConfig::RemoveValue(std::string_view section, std::string_view key) {
    ConfigSection* s = FindSection(section);
    if (s == nullptr) {
        return 0;
    }
    // Only the first match is erased; with the key ";" that is the section's first comment line.
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (it->key == key) {
            s->entries.erase(it);
            return 1;
        }
    }
    return 0;
}

int CConfig::GetEntryCount(std::string_view section) const {
    const ConfigSection* s = FindSection(section);
    if (s == nullptr) {
        // -1 tells a missing section apart from an empty one, which gives 0.
        return -1;
    }
    int count = 0;
    for (const ConfigEntry& e : s->entries) {
        count += IsComment(e) ? 0 : 1;
    }
    return count;
}

int CConfig::GetEntryAt(std::string_view section, int n, std::string& key,
                        std::string& value) const {
    const ConfigSection* s = FindSection(section);
    if (s == nullptr || n < 0) {
        return 0;
    }
    for (const ConfigEntry& e : s->entries) {
        if (IsComment(e)) {
            continue;
        }
        // n counts down over non-comment entries only: with the entries ";x", "a=1" and "b=2", n =
        // 1 returns b.
        if (n-- == 0) {
            key = e.key;
            value = e.value;
            return 1;
        }
    }
    return 0;
}
