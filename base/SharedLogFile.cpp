#include "base/SharedLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <new>

#include "base/FileHelpers.h"

namespace {

std::atomic<size_t> gSizeLimit{CSharedLogFile::kDefaultSizeLimit};

// The open log files of this process by path. An entry outlives its file only until the next
// Open of that path, or the file's destruction, removes it. Both live to the very end of the
// process, for logs that static objects close: the lock is constant-initialised, and the map
// lies in static storage and is never destroyed. Neither is on the heap, so a library that holds
// them leaves nothing behind when it is unloaded with every log closed.
using OpenFileMap = std::map<std::string, std::weak_ptr<CSharedLogFile>>;

std::mutex& OpenFilesLock() {
    static std::mutex lock;
    return lock;
}
OpenFileMap& OpenFiles() {
    alignas(OpenFileMap) static unsigned char storage[sizeof(OpenFileMap)];
    static OpenFileMap* files = new (storage) OpenFileMap;
    return *files;
}

int OpenForAppending(const std::string& path, size_t& size) {
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    struct stat st {};
    size = fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return fd;
}

// The file a path names, through any links, so that a linked log is set aside where it lies.
std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

std::shared_ptr<CSharedLogFile> CSharedLogFile::Open(const std::string& path) {
    std::lock_guard lock(OpenFilesLock());
    std::weak_ptr<CSharedLogFile>& entry = OpenFiles()[path];
    if (std::shared_ptr<CSharedLogFile> open = entry.lock()) {
        return open;
    }
    size_t size = 0;
    const int fd = OpenForAppending(path, size);
    if (fd < 0) {
        const int error = errno;
        OpenFiles().erase(path);
        errno = error;
        return nullptr;
    }
    std::shared_ptr<CSharedLogFile> file(new CSharedLogFile(path, fd, size));
    entry = file;
    return file;
}

void CSharedLogFile::SetSizeLimit(size_t bytes) {
    gSizeLimit = bytes != 0 ? bytes : kDefaultSizeLimit;
}

size_t CSharedLogFile::GetSizeLimit() {
    return gSizeLimit;
}

CSharedLogFile::CSharedLogFile(std::string path, int fd, size_t size)
    : path_(std::move(path)), fd_(fd), size_(size) {}

CSharedLogFile::~CSharedLogFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    std::lock_guard lock(OpenFilesLock());
    auto entry = OpenFiles().find(path_);
    if (entry != OpenFiles().end() && entry->second.expired()) {
        OpenFiles().erase(entry);
    }
}

bool CSharedLogFile::SetAside() {
    const std::string resolved = ResolvedPath(path_);
    const bool renamed = ::rename(resolved.c_str(), (resolved + kSetAsideSuffix).c_str()) == 0;
    if (fd_ >= 0) {
        ::close(fd_);
    }
    // When the rename failed the file is begun anew in place, so that it stays bounded all the
    // same.
    fd_ = renamed ? OpenForAppending(path_, size_)
                  : OpenRegularFile(path_, O_WRONLY | O_CREAT | O_APPEND | O_TRUNC, 0600);
    if (!renamed) {
        size_ = 0;
    }
    return fd_ >= 0;
}

bool CSharedLogFile::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        size_ += static_cast<size_t>(n);
    }
    return true;
}

bool CSharedLogFile::WriteLines(std::string_view prefix, const std::string_view* texts,
                                size_t count) {
    const size_t limit = GetSizeLimit();
    std::lock_guard lock(lock_);
    if (fd_ < 0 && (fd_ = OpenForAppending(path_, size_)) < 0) {
        return false;  // the new file could not be begun before: tried again with each write
    }
    std::string lines;
    for (size_t i = 0; i < count; ++i) {
        const size_t lineSize = prefix.size() + texts[i].size() + 2;
        if (size_ + lines.size() + lineSize > limit && size_ + lines.size() > 0) {
            if (!WriteAll(lines) || !SetAside()) {
                return false;
            }
            lines.clear();
        }
        lines.append(prefix).append(texts[i]).append("\r\n");
    }
    return WriteAll(lines);
}
