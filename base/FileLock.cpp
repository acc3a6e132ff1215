#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "base/FileHelpers.h"

namespace {

// Tries at taking a lock whose file its holder removes as it lets go.
constexpr int kTakeAttempts = 3;
// Room for a process number and a line end.
constexpr size_t kHolderTextSize = 24;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd` is the file that `path` names.
bool NamesFile(const std::string& path, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           SameFile(opened, named);
}

// Anyone may read a lock file (it holds only a process number), so that every user who may write
// the store it guards may take the lock.
constexpr mode_t kLockFileMode = 0644;

// The mode of a lock file this process made, whatever its umask.
void MakeReadableByAll(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & kLockFileMode) != kLockFileMode) {
        ::fchmod(fd, (st.st_mode & 07777) | kLockFileMode);
    }
}

// Takes the lock on `fd` without waiting: 0, EWOULDBLOCK when another open file holds it, or
// another errno when it cannot be had.
int Lock(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != EBADF) {
        return error;
    }
    // Where the file system takes a whole-file lock for flock (NFS), an exclusive one needs the
    // file open for writing; a shared one still finds out whether another holds it.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        return errno;
    }
    ::flock(fd, LOCK_UN);
    return EBADF;
}

pid_t ReadHolder(int fd) {
    char text[kHolderTextSize];
    const ssize_t n = ::pread(fd, text, sizeof text, 0);
    pid_t holder = 0;
    if (n > 0) {
        std::from_chars(text, text + n, holder);
    }
    return holder > 0 ? holder : 0;
}

// The holder's number is a courtesy to the next process: a failure to write it is no failure.
void WriteHolder(int fd) {
    char text[kHolderTextSize];
    char* end = std::to_chars(text, text + sizeof text - 1, ::getpid()).ptr;
    *end++ = '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text, end - text, 0);
    }
}

}  // namespace

CFileLock::~CFileLock() {
    Release();
}

CFileLock::State CFileLock::Take(const std::string& path) {
    Release();
    holder_ = 0;
    error_ = 0;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        bool writable = true;
        int fd = OpenRegularFile(path, O_RDWR | O_CREAT, kLockFileMode);
        if (fd < 0) {
            // Another user's file, or a folder this user may not write: a lock needs only the
            // right to read the file.
            const int error = errno;
            writable = false;
            fd = error == EACCES || error == EPERM || error == EROFS
                     ? OpenRegularFile(path, O_RDONLY)
                     : -1;
            if (fd < 0) {
                return Unavailable(error);
            }
        } else {
            MakeReadableByAll(fd);
        }
        if (const int error = Lock(fd)) {
            if (error == EWOULDBLOCK) {
                holder_ = ReadHolder(fd);
                ::close(fd);
                state_ = State::kHeldElsewhere;
                return state_;
            }
            ::close(fd);
            return Unavailable(error);
        }
        // A holder removes the file as it lets go: a lock on a file the path no longer names
        // excludes nobody.
        if (!NamesFile(path, fd)) {
            ::close(fd);
            continue;
        }
        if (!writable && ::unlink(path.c_str()) == 0) {
            // Left by another user: removed while held, as a holder does as it lets go, and made
            // anew by this one, so that it can name its holder.
            ::close(fd);
            continue;
        }
        if (writable) {
            WriteHolder(fd);
        }
        path_ = path;
        fd_ = fd;
        owner_ = ::getpid();
        state_ = State::kHeld;
        return state_;
    }
    return Unavailable(EAGAIN);
}

void CFileLock::Release() {
    if (fd_ >= 0) {
        // Removed while still held, so that whoever opens it next finds another file.
        if (owner_ == ::getpid() && NamesFile(path_, fd_)) {
            ::unlink(path_.c_str());
        }
        ::close(fd_);
        fd_ = -1;
    }
    state_ = State::kNone;
}

CFileLock::State CFileLock::Unavailable(int error) {
    error_ = error;
    state_ = State::kUnavailable;
    return state_;
}
