#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// A log file open in this process, shared by every CLogFile of its path, so that their lines stay
// whole and they agree on when the file is set aside. The file has a size bound: before a line
// that would take it past the bound, the file is renamed to its name with ".1" appended (replacing
// the copy there) and a new file is begun, so no writer fills the disk. A single line longer than
// the bound is written whole into a fresh file.
class CSharedLogFile {
public:
    static constexpr size_t kDefaultSizeLimit = size_t{32} << 20;
    static constexpr const char* kSetAsideSuffix = ".1";

    // The file of `path`, opened for appending (created with mode 0600) unless another log of this
    // process already has it open; null with errno when it cannot be opened.
    static std::shared_ptr<CSharedLogFile> Open(const std::string& path);

    // The bound of every log file of this process (tests lower it; 0: back to the default).
    static void SetSizeLimit(size_t bytes);
    static size_t GetSizeLimit();

    CSharedLogFile(const CSharedLogFile&) = delete;
    CSharedLogFile& operator=(const CSharedLogFile&) = delete;
    ~CSharedLogFile();

    // Writes `count` lines, each the prefix, its text and CR LF, in as few writes as the bound
    // allows; false when a write fails or the file could not be begun anew.
    bool WriteLines(std::string_view prefix, const std::string_view* texts, size_t count);

private:
    CSharedLogFile(std::string path, int fd, size_t size);

    // Renames the file aside and opens a new one; under lock_.
    bool SetAside();
    bool WriteAll(std::string_view bytes);

    const std::string path_;
    std::mutex lock_;  // guards the descriptor and the size
    int fd_;
    size_t size_;
};
