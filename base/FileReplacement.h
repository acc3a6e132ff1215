#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One state of a file: which file it is (device and inode), its size and its modification time
// to the nanosecond. A file written or replaced in between has another identity.
struct FileIdentity {
    bool exists = false;  // false: no file at the path
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; false with errno when it cannot be read.
bool ReadFileIdentity(int fd, FileIdentity& identity);

// What a save expects to find in the place of the file it replaces, and what it found.
struct FileReplacement {
    // The file the saver last read or wrote there (`exists` false: none was there); without a
    // value nothing is checked and whatever is there is replaced.
    std::optional<FileIdentity> expected;
    // Out: where a file found there that was not the expected one is kept; empty when none was.
    std::string keptAside;
    // Out: the file the save wrote, as it was written.
    FileIdentity written;
};

// The kinds of file kept aside beside the file they were found as.
inline constexpr std::string_view kUnreadableAside = "unreadable";
inline constexpr std::string_view kChangedAside = "changed";

// Renames a file to "<file>.<kind>-<yyyymmdd-hhmmss>" (local time), with "-2", "-3", ... added
// while that name is taken: no file is ever replaced by it. `aside` receives the name; false
// with errno when the file cannot be moved.
bool MoveFileAside(const std::string& file, std::string_view kind, std::string& aside);

// Renames the new file `temp` over `target` (both in one folder) as rename(2) does, but a file
// found at `target` that is not `expected` is kept: moved aside as kChangedAside (MoveFileAside),
// its name in `keptAside` (its name stays `temp`'s when even that fails). Where the file system
// allows, the look at the old file follows its replacement in one step (an exchange of the two
// names, or a rename that never replaces), so that no file another program writes or creates at
// `target` meanwhile is lost. 0, or the errno of a failure, after which `target` is as it was
// unless `keptAside` names where its file went. Once `temp` took the place of the old file
// nothing is allocated, so nothing can throw; before that std::bad_alloc may.
int ReplaceKeepingOther(const std::string& temp, const std::string& target,
                        const FileIdentity& expected, std::string& keptAside);
