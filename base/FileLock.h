#pragma once

#include <sys/types.h>

#include <string>

// A lock that one process at a time holds, on a lock file, for as long as it keeps it: a lock of
// the open file description (flock), which the system lets go whatever way the process ends, so
// that a crash or kill -9 leaves no stale lock. It needs only the right to read the file, which
// is made readable by all: every user may take it, another user's lock file left behind too, and
// a user who may not write the file still finds it held. The holder writes its process number
// into the file, so that a process that finds the lock held can name the holder. Two holders in
// one process exclude each other too; a child forked without exec shares its parent's lock.
class CFileLock {
public:
    enum class State {
        kNone,           // not taken
        kHeld,           // held by this object
        kHeldElsewhere,  // held by another process or another object
        kUnavailable,    // the file cannot be opened, or its file system keeps no locks
    };

    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock();

    // Takes the lock on the file at `path`, made when missing, without waiting.
    State Take(const std::string& path);
    // Lets go of a lock held, and removes its file (never in a forked child, nor when the path
    // names another file by now).
    void Release();

    State GetState() const { return state_; }
    // kHeldElsewhere: the holder's process number, 0 when it cannot be known.
    pid_t GetHolder() const { return holder_; }
    // kUnavailable: the errno of why (ENOLCK, EOPNOTSUPP or EINVAL where the file system keeps no
    // locks; EBADF where it locks only files open for writing, and this one cannot be; EACCES,
    // EROFS and the like where there is no file and none can be made).
    int GetError() const { return error_; }

private:
    State Unavailable(int error);

    int fd_ = -1;
    std::string path_;
    pid_t owner_ = 0;  // the process that took the lock
    State state_ = State::kNone;
    pid_t holder_ = 0;
    int error_ = 0;
};
