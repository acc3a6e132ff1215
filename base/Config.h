#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileReplacement.h"

// One key and value of an ini section. The key ";" marks a comment line whose text is the value.
struct ConfigEntry {
    std::string key;
    std::string value;
};

struct ConfigSection {
    std::string name;
    std::vector<ConfigEntry> entries;
};

// In-memory store of named sections of ordered key/value texts, read from and written to an
// ini file. Lookups are exact and case-sensitive. Comment lines survive a load and save.
// Pointers returned by FindSection/FindEntry stay valid until the store is next changed.
class CConfig {
public:
    static constexpr std::string_view kCommentKey = ";";

    // The folder is the executable's folder when programFolder is set, else the current
    // directory. Nothing is read.
    explicit CConfig(const char* fileName = nullptr, bool programFolder = false);
    // A store that lives in memory only and is never read from or written to a file, so it
    // needs no folder (the system is not asked for one: device objects each hold such a store).
    struct InMemory {};
    explicit CConfig(InMemory) {}
    virtual ~CConfig() = default;

    bool Load(const char* fileName);
    // Replaces the store by the file's contents (after a UTF-8 byte order mark); false when there
    // is no file or it cannot be read, a file that is not text included (see GetReadError).
    bool Read();
    // Writes the file; false with errno, and the reason in Russian in `error` when given. A file
    // that exists but could not be read (see GetReadError) is never replaced, so that nothing of
    // it is lost. A save to the file last read or written replaces only the file that was read or
    // written there: one that another program changed, replaced or made since (the same bytes are
    // no change) is kept aside as "<file>.changed-<date>" (ReplaceKeepingOther), its name in
    // `keptAside` (empty when nothing was kept), and the save goes on.
    bool Save(std::string* error = nullptr, std::string* keptAside = nullptr);
    // Why the last Read could not read a file that is there (errno; EFBIG for a file above the
    // size bound; ENOMEM when there is no memory for its entries; kUtf16TextError or
    // kZeroByteTextError of base/SystemErrors.h for one that is not text), or 0.
    int GetReadError() const { return readError_; }
    // That reason in Russian, as the user is told it, with the place of a zero byte (see
    // NotTextReason of base/TextFileBytes.h); empty when the read failed for no such reason.
    const std::string& GetReadErrorText() const { return readErrorText_; }

    bool GetValue(std::string_view section, std::string_view key, std::string& value) const;
    std::string GetString(std::string_view section, std::string_view key,
                          const char* defaultValue = nullptr) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool AddSection(std::string_view name);
    // Makes room for `count` more entries in a section (made if missing), so that as many
    // additions allocate once.
    void ReserveEntries(std::string_view section, size_t count);

    const ConfigSection* FindSection(std::string_view name) const;
    ConfigSection* FindSection(std::string_view name);
    const ConfigEntry* FindEntry(std::string_view section, std::string_view key) const;

    const std::string& GetFolder() const { return folder_; }
    void SetFolder(std::string folder) {
        folder_ = std::move(folder);
        readError_ = 0;
        readErrorText_.clear();
    }
    const std::string& GetFileName() const { return fileName_; }
    std::string GetPath() const;
    const std::vector<ConfigSection>& GetSections() const { return sections_; }
    void Clear() { sections_.clear(); }

    // Removes the first entry with this key; 1 when removed, else 0.
    int RemoveValue(std::string_view section, std::string_view key);
    // Number of non-comment entries of the section; -1 when the section does not exist.
    int GetEntryCount(std::string_view section) const;
    // The n-th non-comment entry (from 0); 1 when found, else 0.
    int GetEntryAt(std::string_view section, int n, std::string& key, std::string& value) const;

    // Parses ini text into the store as Read does with a file (used by Read and by tests).
    void ParseText(std::string_view text);
    // The text that Save writes.
    std::string ToText() const;

private:
    static bool IsComment(const ConfigEntry& e) { return e.key == kCommentKey; }
    // Keeps why a file that is there could not be read (errno too); `text` empty: the system's
    // reason in Russian.
    void SetReadError(int error, std::string text = {});

    std::vector<ConfigSection> sections_;
    std::string folder_;
    std::string fileName_;
    int readError_ = 0;
    std::string readErrorText_;
    // The path last read from or saved to (empty: none), and its file as it was then.
    std::string knownPath_;
    FileIdentity knownFile_;
};

// The leading decimal number of a text after leading blanks and an optional sign; 0 when there
// is none ("12abc" gives 12, "abc" gives 0). Saturates at the limits of int.
int LeadingInt(std::string_view text);
// The same in 64 bits, saturating at the limits of int64_t.
int64_t LeadingInt64(std::string_view text);
