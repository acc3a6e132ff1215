#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "WaitLimit.h"

namespace testsupport {

// A named pipe for tests of code that must never wait on one. Should the code open it anyway
// and wait, a watchdog opens the pipe's other end after `limitMs` and closes it again, so that
// the test goes on and fails instead of hanging: WasWaitedOn tells.
class NamedPipe {
public:
    explicit NamedPipe(std::string path, int limitMs = kWaitLimitMs);
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    ~NamedPipe();

    const std::string& Path() const { return path_; }
    bool Exists() const;
    bool WasWaitedOn() const { return waitedOn_; }

private:
    void Watch(int limitMs);

    const std::string path_;
    std::mutex lock_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> waitedOn_{false};
    std::thread watchdog_;
};

// While it lives, the calling thread, and every thread it starts meanwhile, obey the permission
// bits and the owners of files as an ordinary user does, even when the test runs as the
// superuser: the capabilities that override them (and that give a file to another user) leave
// the thread's effective set, and come back at the end. Nothing to do for other users.
class ScopedFilePermissions {
public:
    ScopedFilePermissions();
    ScopedFilePermissions(const ScopedFilePermissions&) = delete;
    ScopedFilePermissions& operator=(const ScopedFilePermissions&) = delete;
    ~ScopedFilePermissions();

    // False when the capabilities could not be set aside.
    bool IsActive() const { return active_; }

private:
    bool active_ = false;
    bool restore_ = false;
};

// While it lives, `folder` (which must exist) is a file system of a few kilobytes, full, for
// this process (in a mount namespace of its own, which needs a process with a single thread),
// so that writing a file there fails for want of space.
class FullDisk {
public:
    explicit FullDisk(std::string folder);
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk();

    // False when this machine does not allow it; Why tells the reason.
    bool IsMounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    const std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

// Makes `folder` and a full disk on it, before any thread of the process starts; null, with the
// reason in `why`, where this machine does not allow it.
std::unique_ptr<FullDisk> MakeFullDisk(const std::string& folder, std::string& why);

// A device node that a test points a path at: the terminal side of a pseudo-terminal. It tells
// whether anything opened the node since it was made, which code that must refuse a device
// before opening it never does.
class WatchedDevice {
public:
    WatchedDevice();
    WatchedDevice(const WatchedDevice&) = delete;
    WatchedDevice& operator=(const WatchedDevice&) = delete;
    ~WatchedDevice();

    // False when this machine gives no pseudo-terminal or cannot watch it.
    bool IsReady() const { return watch_ >= 0; }
    // The node's path (/dev/pts/N).
    const std::string& Path() const { return path_; }
    bool WasOpened() const;

private:
    int controller_ = -1;
    int watch_ = -1;
    std::string path_;
    mutable bool opened_ = false;
};

// Makes a file of `size` bytes that holds no data (a hole), so that a test can name a file far
// larger than the disk; false when the file system does not allow it.
bool MakeSparseFile(const std::string& path, unsigned long long size);
// The size of a file as the system tells it, following links; -1 when there is none.
long long FileSize(const std::string& path);
// Makes `link` a symbolic link to `target`.
bool MakeLink(const std::string& target, const std::string& link);
// Whether the path itself is a symbolic link.
bool IsLink(const std::string& path);

}  // namespace testsupport
