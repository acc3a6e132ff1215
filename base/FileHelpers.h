#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FileIdentity;
struct FileReplacement;

// Folder of the running executable, without a trailing slash.
std::string GetExecutableFolder();
// Current working directory, without a trailing slash.
std::string GetCurrentFolder();
// folder + "/" + name; the slash only when the folder is not empty and does not end with one.
std::string JoinPath(std::string_view folder, std::string_view name);

// Owns a file descriptor (-1: none) and closes it when it goes, leaving errno as it was.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : fd_(fd) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor();
    int Get() const { return fd_; }

private:
    int fd_;
};

// The largest file that a whole-file read takes by default: far above any settings file or text
// that comes with the program in real use, and small enough to be held in memory. Files that the
// program itself writes and grows take bounds from the machine's memory instead.
inline constexpr size_t kWholeFileSizeLimit = size_t{64} << 20;

// The sizes at which a whole-file read refuses a file before anything of it is read: larger
// than `tooLarge` bytes (EFBIG), a file this machine could never hold; larger than `noRoom`
// bytes (ENOMEM), one there is no memory for now.
struct WholeFileBounds {
    size_t tooLarge = kWholeFileSizeLimit;
    size_t noRoom = SIZE_MAX;
};

// Opens a regular file as open(2) does with `flags` (O_CLOEXEC and O_NOCTTY added), following
// symbolic links, but never waits and never opens anything else: a path that names anything but
// a regular file is refused before it is opened (errno EISDIR for a folder, kNotRegularFileError
// of base/SystemErrors.h otherwise), and the file opened is checked to be the one looked at.
// O_TRUNC empties the file only once it is known to be a regular file. Returns a blocking
// descriptor, or -1 with errno.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);

// Reads a whole regular file (opened with OpenRegularFile); false with errno when it cannot be
// opened or read, EFBIG or ENOMEM when it is larger than the bounds allow (nothing of it is
// read; see WholeFileBounds), and ENOMEM when there is no memory for it. `spare` bytes of room
// are kept after the contents, for a caller that appends to them.
bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare,
                   const WholeFileBounds& bounds);
// The same with a file larger than `limit` bytes refused as too large.
bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare = 0,
                   size_t limit = kWholeFileSizeLimit);
// The same, with the identity of the file read, as it was once read (base/FileReplacement.h).
bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare,
                   const WholeFileBounds& bounds, FileIdentity& identity);

// The file that a path names once every symbolic link in its last part is followed (the path
// itself when it is no link; a file that does not exist yet where a link points at nothing).
// False with errno (ELOOP for a loop of links) when a link cannot be read.
bool FollowLinks(const std::string& path, std::string& target);

// Where a text is written piece by piece: the pieces are gathered into blocks, and each full
// block is handed on whole (Deliver), so that many small pieces cost few writes. Once a delivery
// fails, everything after it is dropped.
class CPieceSink {
public:
    static constexpr size_t kBlockSize = size_t{64} << 10;

    CPieceSink();
    CPieceSink(const CPieceSink&) = delete;
    CPieceSink& operator=(const CPieceSink&) = delete;
    virtual ~CPieceSink();

    void Write(std::string_view piece) {
        if (piece.size() <= kBlockSize - used_) {
            std::memcpy(block_.get() + used_, piece.data(), piece.size());
            used_ += piece.size();
        } else {
            WriteLarge(piece);
        }
    }
    void Write(char c) {
        if (used_ == kBlockSize) {
            DeliverBlock();
        }
        block_[used_++] = c;
    }
    // Hands on what is gathered; false once a delivery failed.
    bool Flush();
    bool Failed() const { return failed_; }

protected:
    // Takes one block of the text; false when it could not.
    virtual bool Deliver(std::string_view block) = 0;

private:
    void WriteLarge(std::string_view piece);
    void DeliverBlock();

    std::unique_ptr<char[]> block_;
    size_t used_ = 0;
    bool failed_ = false;
};

// A sink that gathers the whole text in a string.
class CStringSink : public CPieceSink {
public:
    explicit CStringSink(std::string& text) : text_(text) {}
    ~CStringSink() override;

private:
    bool Deliver(std::string_view block) override;

    std::string& text_;
};

// Writes what a producer writes into the sink it is given, piece by piece.
using FileProducer = std::function<void(CPieceSink&)>;

// Writes a file so that a crash or a full disk never leaves it half-written: the bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over the old file.
// A symbolic link is followed and stays: the file it names is written, in that file's folder.
// An existing file keeps its permission bits, and its owner and group where the system lets the
// saver give them; a new one is created with `newFileMode`. A path that names anything but a
// regular file, and a file its user may not write, are refused and left as they are.
// On failure the old file is untouched, the temporary file is removed, errno tells why and
// `error` (when given) receives the reason in Russian (SystemErrorText), naming the file a link
// leads to.
// With `replacement`, a file found in the place of the file written that is not the one it
// expects is kept aside rather than replaced (ReplaceKeepingOther), and the identity of the file
// written is given back.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         std::string* error = nullptr, unsigned newFileMode = 0644,
                         FileReplacement* replacement = nullptr);
// The same with the contents written by `produce` as it makes them, so that they are never held
// whole: each block goes to the temporary file as soon as it is full. Memory that runs out on the
// way (std::bad_alloc, in the producer too) fails the write with ENOMEM; any other exception of
// the producer removes the temporary file and goes on to the caller.
bool WriteFileAtomically(const std::string& path, const FileProducer& produce,
                         std::string* error = nullptr, unsigned newFileMode = 0644,
                         FileReplacement* replacement = nullptr);

// Fails a write for want of memory: errno ENOMEM and, when there is memory for it, the reason in
// `error` (SystemErrorText(ENOMEM)), else `error` empty. Always false.
bool FailForLackOfMemory(std::string* error);

// Appends the names of the regular files in `folder` that match the shell pattern `mask`, in
// name order; with `withFolder` each name is prefixed by the folder and a slash. True also when
// nothing matches; false when the folder cannot be read.
bool FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& files,
               bool withFolder, bool ignoreCase = false);

bool IsDirectory(const std::string& path);
// Whether the name is one of the directory entries "." and "..".
bool IsDotDirectory(std::string_view name);

// Creates a folder and its missing parents with the given mode; true when it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0755);
