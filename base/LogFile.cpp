/*
 * Writes a component's time-stamped log lines through a CSharedLogFile that is shared by path.
 * Open first picks the folder: the override if one is set, else the executable's folder when it is
 * writable, else the state folder. It then takes the shared file for the joined path. Writers copy
 * the shared pointer under lock_ and write outside it, so a concurrent Close cannot free the file
 * mid-write. The atomic active_ flag is checked before any formatting, so an inactive log costs
 * only that test.
 */
#include "base/LogFile.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/Cp1251.h"
#include "base/FileHelpers.h"

namespace {

std::mutex gFolderLock;
std::string gFolderOverride;

// Only an absolute XDG_STATE_HOME is used; a relative or unset one falls back to HOME, or to /tmp
// when HOME is unset too.
std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return JoinPath(state, "IrvakConfigurator");
    }
    const char* home = std::getenv("HOME");
    return JoinPath(home != nullptr ? home : "/tmp", ".local/state/IrvakConfigurator");
}

}  // namespace

CLogFile::CLogFile(const char* name) : folder_(DefaultFolder()) {
    if (name != nullptr) {
        Open(name, true);
    }
}

CLogFile::~CLogFile() {
    Close();
}

std::string CLogFile::DefaultFolder() {
    {
        std::lock_guard<std::mutex> lock(gFolderLock);
        if (!gFolderOverride.empty()) {
            return gFolderOverride;
        }
    }
    // The default is worked out once per process and cached. The writability test therefore runs
    // only on the first call. The override is checked before it on every call, so setting or
    // clearing the override affects the next Open.
    static const std::string folder = [] {
        std::string exeFolder = GetExecutableFolder();
        if (::access(exeFolder.c_str(), W_OK) == 0) {
            return exeFolder;
        }
        std::string state = StateFolder();
        MakeFolders(state, 0700);
        return state;
    }();
    return folder;
}

void CLogFile::SetFolderOverride(std::string folder) {
    std::lock_guard<std::mutex> lock(gFolderLock);
    gFolderOverride = std::move(folder);
}

bool CLogFile::Open(const std::string& name, bool inFolder) {
    // Closing first means a disabled log ends up with no file and inactive, yet Open still reports
    // true.
    Close();
    if (!enabled_) {
        return true;
    }
    std::lock_guard<std::mutex> lock(lock_);
    // The folder is read again on each Open, so an override set after construction applies.
    folder_ = DefaultFolder();
    path_ = inFolder ? JoinPath(folder_, name) : name;
    file_ = CSharedLogFile::Open(path_);
    active_ = file_ != nullptr;
    return file_ != nullptr;
}

void CLogFile::Close() {
    // Declared before the lock_guard, so it is destroyed after the lock is released: if this was
    // the last reference, the file's destructor runs outside lock_.
    std::shared_ptr<CSharedLogFile> closed;
    std::lock_guard<std::mutex> lock(lock_);
    active_ = false;
    closed = std::move(file_);
}

std::string CLogFile::TimeStampPrefix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char prefix[64];
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    std::snprintf(prefix, sizeof(prefix), "[%02d.%02d.%04d %02d:%02d:%02d] - ", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return prefix;
}

bool CLogFile::WriteLine(std::string_view text) {
    return WriteLinesOnce(&text, 1);
}

bool CLogFile::WriteLines(const std::vector<std::string>& texts) {
    if (!active_) {
        return true;
    }
    // Views into `texts`, each cut to kMaxLineText; they stay valid because `texts` outlives the
    // write.
    std::vector<std::string_view> cut;
    cut.reserve(texts.size());
    for (const std::string& text : texts) {
        cut.push_back(CutUtf8(text, kMaxLineText));
    }
    return WriteLinesOnce(cut.data(), cut.size());
}

bool CLogFile::WriteLinesOnce(const std::string_view* texts, size_t count) {
    std::shared_ptr<CSharedLogFile> file;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The copy keeps the file alive through the write even if Close or Open swaps file_
        // meanwhile.
        file = file_;
    }
    return file != nullptr && file->WriteLines(TimeStampPrefix(), texts, count);
}

bool CLogFile::Write(std::string_view text) {
    if (!active_) {
        return true;
    }
    return WriteLine(CutUtf8(text, kMaxLineText));
}

bool CLogFile::Printf(const char* format, ...) {
    if (!active_) {
        return true;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass on a copy only measures, since a va_list is used up by one vsnprintf. The
    // buffer gets one more byte for the terminating NUL, which the second resize drops. A negative
    // or zero result writes an empty line.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return WriteLine(CutUtf8(text, kMaxLineText));
}

bool CLogFile::HexDump(std::string_view title, const void* bytes, size_t count,
                       const char* separator) {
    if (!active_) {
        return true;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(title);
    // A null separator means none at all.
    std::string_view sep = separator != nullptr ? separator : "";
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        // High nibble first: byte 0x3A gives "3A", then the separator.
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 0x0F];
        text += sep;
    }
    return WriteLine(text);
}
