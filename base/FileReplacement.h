#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One state of a file: which file it is (device and inode), its size and its modification and
// change times to the nanosecond. A file written or replaced in between has another identity; so
// has one whose modification time was put back after an edit, as the change time cannot be.
// Where it is known, the hash of the file's bytes (CContentHash) goes with it, so that a file
// another program only touched, or wrote with the same bytes, counts as the same.
struct FileIdentity {
    bool exists = false;  // false: no file at the path
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    // Not part of the identity's comparison: see HoldsKnownContent.
    bool contentKnown = false;
    uint64_t contentHash = 0;

    // The same state of the same file (the hash is not compared).
    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
};

// The identity of an open file, without its content hash; false with errno when it cannot be
// read.
bool ReadFileIdentity(int fd, FileIdentity& identity);

// Whether the regular file at `path` (a link is not followed) holds the bytes `known` was read
// or written with: the same size and content hash. Reads the file a block at a time, only when
// its size is that of `known`; allocates nothing.
bool HoldsKnownContent(const char* path, const FileIdentity& known);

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
// found at `target` that is not `expected` (another identity, and other bytes where `expected`
// knows its hash) is kept: moved aside as kChangedAside (MoveFileAside),
// its name in `keptAside` (its name stays `temp`'s when even that fails). Where the file system
// allows, the look at the old file follows its replacement in one step (an exchange of the two
// names, or a rename that never replaces), so that no file another program writes or creates at
// `target` meanwhile is lost. 0, or the errno of a failure, after which `target` is as it was
// unless `keptAside` names where its file went. Once `temp` took the place of the old file
// nothing is allocated, so nothing can throw; before that std::bad_alloc may.
int ReplaceKeepingOther(const std::string& temp, const std::string& target,
                        const FileIdentity& expected, std::string& keptAside);
