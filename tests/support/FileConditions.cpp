/*
 * Sets up file-system conditions for tests. A named pipe has a watchdog thread that frees an
 * opener stuck on it. A scope drops the calling thread's capabilities that override file
 * permissions. A tiny, full tmpfs is mounted over a folder in a private mount namespace. A
 * pseudo-terminal reports through inotify whether it was opened, and a few small file helpers
 * follow. Each class takes its resource in the constructor, records failure in a flag or a reason
 * the test reads, and undoes the resource in its destructor.
 */
#include "FileConditions.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

namespace testsupport {

namespace {

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // False when the write or the flush failed; the namespace setup treats that as failure.
    return static_cast<bool>(file.flush());
}

// Makes this process the superuser of a user and mount namespace of its own (a superuser
// already is one and only needs the mount namespace).
bool EnterMountNamespace() {
    // These are read before unshare, because once a new user namespace exists without a map, these
    // calls no longer return the caller's own IDs.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    // An unprivileged process must deny setgroups before it may write gid_map. Each map makes ID 0
    // inside stand for the caller's own ID outside, for a range of one ID. Marking / recursively
    // private keeps the later tmpfs mount out of the parent namespace.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           WriteTextFile("/proc/self/setgroups", "deny") &&
           WriteTextFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           WriteTextFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the file system of `folder` until it has no room left.
bool FillUp(const std::string& folder) {
    const int fd = ::open((folder + "/.filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const std::vector<char> block(4096, 'x');
    bool full = false;
    // The loop writes at most 4096 blocks of 4 KiB, so a file system that never fills stops it
    // after 16 MiB; the 16 KiB tmpfs gives ENOSPC after a few blocks.
    for (int n = 0; n < 4096 && !full; ++n) {
        full = ::write(fd, block.data(), block.size()) < 0 && errno == ENOSPC;
    }
    ::close(fd);
    return full;
}

}  // namespace

NamedPipe::NamedPipe(std::string path, int limitMs) : path_(std::move(path)) {
    // A writer that the watchdog released must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    ::mkfifo(path_.c_str(), 0600);
    // The thread is started last, once path_ and the FIFO exist, since Watch uses both.
    watchdog_ = std::thread([this, limitMs] { Watch(limitMs); });
}

NamedPipe::~NamedPipe() {
    {
        // finished_ is set under the lock, so the watchdog cannot miss the notify between its
        // check and its wait.
        std::lock_guard<std::mutex> lock(lock_);
        finished_ = true;
    }
    done_.notify_all();
    watchdog_.join();
}

bool NamedPipe::Exists() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

void NamedPipe::Watch(int limitMs) {
    std::unique_lock<std::mutex> lock(lock_);
    if (done_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return finished_; })) {
        return;
    }
    // Whoever waits on the pipe gets its other end, and then its end.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // This is set even when the open failed, since the time limit has passed either way.
    waitedOn_ = true;
    // Holding both ends briefly lets a blocked opener return; the close that follows ends what
    // that opener reads, or makes its writes fail with EPIPE.
    done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; });
    if (fd >= 0) {
        ::close(fd);
    }
}

namespace {

struct Capabilities {
    // Version 3 carries capabilities in two 32-bit words, hence data[2]; pid 0 in the header names
    // the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};

bool GetCapabilities(Capabilities& caps) {
    return ::syscall(SYS_capget, &caps.header, caps.data) == 0;
}

bool SetCapabilities(Capabilities& caps) {
    return ::syscall(SYS_capset, &caps.header, caps.data) == 0;
}

// The capabilities that let a process pass over the permission bits of files and give files
// to other users.
constexpr unsigned kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_CHOWN};

}  // namespace

ScopedFilePermissions::ScopedFilePermissions() {
    // For a process that is not the superuser the permission bits already apply, so the scope is
    // active with nothing to restore.
    if (::geteuid() != 0) {
        active_ = true;
        return;
    }
    Capabilities caps;
    if (!GetCapabilities(caps)) {
        return;
    }
    for (unsigned cap : kOverrides) {
        // cap / 32 picks the word and cap % 32 the bit: CAP_FOWNER, which is 3, clears bit 3 of
        // data[0]. Only the effective set shrinks, and the permitted set keeps these capabilities
        // for the destructor.
        caps.data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    active_ = restore_ = SetCapabilities(caps);
}

ScopedFilePermissions::~ScopedFilePermissions() {
    Capabilities caps;
    if (!restore_ || !GetCapabilities(caps)) {
        return;
    }
    for (unsigned cap : kOverrides) {
        // Only bits that are still permitted are raised again, so a capability dropped meanwhile
        // stays dropped.
        caps.data[cap / 32].effective |= caps.data[cap / 32].permitted & (1u << (cap % 32));
    }
    SetCapabilities(caps);
}

FullDisk::FullDisk(std::string folder) : folder_(std::move(folder)) {
    // The mount must come after entering the new namespace so that only this process sees it;
    // errno is read right after each failure.
    if (!EnterMountNamespace()) {
        why_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
        return;
    }
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0) {
        why_ = std::string("no file system can be mounted: ") + std::strerror(errno);
        return;
    }
    mounted_ = FillUp(folder_);
    if (!mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        why_ = "the small file system does not fill up";
    }
}

std::unique_ptr<FullDisk> MakeFullDisk(const std::string& folder, std::string& why) {
    // mkdir fails when the folder already exists, so a full disk is only laid over a folder that
    // this call made.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    auto disk = std::make_unique<FullDisk>(folder);
    if (!disk->IsMounted()) {
        why = disk->Why();
        return nullptr;
    }
    return disk;
}

FullDisk::~FullDisk() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

WatchedDevice::WatchedDevice() {
    controller_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // grantpt and unlockpt must succeed before the terminal side can be opened. Any failure here
    // leaves watch_ at -1, so IsReady is false.
    if (controller_ < 0 || ::grantpt(controller_) != 0 || ::unlockpt(controller_) != 0) {
        return;
    }
    char name[128] = {};
    if (::ptsname_r(controller_, name, sizeof name) != 0) {
        return;
    }
    path_ = name;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A failed inotify_init1 also leaves watch_ negative, since the negative value is what gets
    // stored.
    if (watch >= 0 && ::inotify_add_watch(watch, path_.c_str(), IN_OPEN) < 0) {
        ::close(watch);
        return;
    }
    watch_ = watch;
}

WatchedDevice::~WatchedDevice() {
    if (watch_ >= 0) {
        ::close(watch_);
    }
    if (controller_ >= 0) {
        ::close(controller_);
    }
}

bool WatchedDevice::WasOpened() const {
    alignas(inotify_event) char events[4096];
    // The read is non-blocking and consumes the events, so opened_ keeps the answer for later
    // calls.
    if (watch_ >= 0 && ::read(watch_, events, sizeof events) > 0) {
        opened_ = true;
    }
    return opened_;
}

bool MakeSparseFile(const std::string& path, unsigned long long size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // Growing a file with ftruncate allocates no data blocks, and that is what keeps the file
    // sparse.
    const bool made = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return made;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link also gives -1.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool MakeLink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace testsupport
