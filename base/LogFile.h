#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedLogFile.h"

// A diagnostic log of one component. Each line is "[dd.mm.yyyy hh:mm:ss] - text" + CR LF,
// written whole (one write on a file opened for appending) and flushed at once. The logs of one
// path in a process share the open file and its size bound (CSharedLogFile): at the bound the
// file is set aside as "<name>.1" and a new one begun.
class CLogFile {
public:
    // Longest text of one line, in bytes; longer texts are cut at a character boundary.
    static constexpr size_t kMaxLineText = 65535;

    // Opens `name` in the log folder when a name is given.
    explicit CLogFile(const char* name = nullptr);
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    ~CLogFile();

    // Opens the file in the log folder (or the name as a path when inFolder is false) for
    // appending, created with mode 0600. When not enabled, opens nothing and returns true.
    // Another log of this process with the same path shares its file.
    bool Open(const std::string& name, bool inFolder = true);
    void Close();
    void SetActive(bool active) { active_ = active; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsActive() const { return active_; }

    // True without writing when inactive; false when active without a file or when the write fails.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Write(std::string_view text);
    // Several lines, written whole in one write (one time stamp for all).
    bool WriteLines(const std::vector<std::string>& texts);
    // The title line followed by two upper-case hex digits per byte, each followed by the
    // separator when one is given.
    bool HexDump(std::string_view title, const void* bytes, size_t count, const char* separator);

    const std::string& GetFolder() const { return folder_; }
    std::string GetPath() const { return path_; }

    // The folder of log files: beside the executable when it is writable, else
    // $XDG_STATE_HOME/IrvakConfigurator (default ~/.local/state/IrvakConfigurator).
    static std::string DefaultFolder();
    // Makes every log opened later go to this folder (tests; empty: back to the default).
    static void SetFolderOverride(std::string folder);

    // "[dd.mm.yyyy hh:mm:ss] - " for the current local time.
    static std::string TimeStampPrefix();

private:
    bool WriteLine(std::string_view text);
    bool WriteLinesOnce(const std::string_view* texts, size_t count);

    std::mutex lock_;  // guards the file pointer and the path
    std::shared_ptr<CSharedLogFile> file_;
    std::string folder_;
    std::string path_;
    std::atomic<bool> active_{false};
    std::atomic<bool> enabled_{true};
};
