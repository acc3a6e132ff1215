#include "base/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "base/ContentHash.h"
#include "base/FileReplacement.h"
#include "base/SystemErrors.h"

namespace {

// Tries at opening a file that another program replaces between the look and the open.
constexpr int kOpenAttempts = 3;
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

std::string StripTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Gives the new file of a save the owner and group of the file it replaces, so that a save by
// another user (the superuser above all) does not take the file from its owner. Without the right
// to give a file away, the group alone is kept where the saver belongs to it; without that too,
// the new file stays the saver's. The mode is set before: only the file's owner may set it.
void KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
}

}  // namespace

std::string GetExecutableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return GetCurrentFolder();
    }
    return FolderOf(std::string(buffer, static_cast<size_t>(n)));
}

std::string GetCurrentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof(buffer)) == nullptr) {
        return ".";
    }
    return StripTrailingSlash(buffer);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

CFileDescriptor::~CFileDescriptor() {
    if (fd_ >= 0) {
        const int saved = errno;
        ::close(fd_);
        errno = saved;
    }
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
    const bool truncate = (flags & O_TRUNC) != 0;
    // A device is refused before it is opened: opening a serial port alone already toggles its
    // modem lines. The open itself never waits, and what it opened must be the file looked at.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        struct stat named {};
        const bool exists = ::stat(path.c_str(), &named) == 0;
        if (!exists && (errno != ENOENT || (flags & O_CREAT) == 0)) {
            return -1;
        }
        if (exists && !S_ISREG(named.st_mode)) {
            errno = S_ISDIR(named.st_mode) ? EISDIR : kNotRegularFileError;
            return -1;
        }
        const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                              static_cast<mode_t>(mode));
        if (fd < 0) {
            return -1;
        }
        struct stat opened {};
        int error = 0;
        if (::fstat(fd, &opened) != 0) {
            error = errno;
        } else if (!S_ISREG(opened.st_mode)) {
            error = S_ISDIR(opened.st_mode) ? EISDIR : kNotRegularFileError;
        } else if (exists && (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)) {
            ::close(fd);  // replaced in between by another file: look again
            continue;
        } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
                   (truncate && ::ftruncate(fd, 0) != 0)) {
            error = errno;
        }
        if (error != 0) {
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
    errno = EAGAIN;
    return -1;
}

namespace {

// The errno of a file of `size` bytes that the bounds refuse, or 0.
int RefusalBySize(unsigned long long size, const WholeFileBounds& bounds) {
    if (size > bounds.tooLarge) {
        return EFBIG;
    }
    return size > bounds.noRoom ? ENOMEM : 0;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare, size_t limit) {
    return ReadWholeFile(path, contents, spare, WholeFileBounds{limit});
}

bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare,
                   const WholeFileBounds& bounds) {
    FileIdentity identity;
    return ReadWholeFile(path, contents, spare, bounds, identity);
}

bool ReadWholeFile(const std::string& path, std::string& contents, size_t spare,
                   const WholeFileBounds& bounds, FileIdentity& identity) {
    const CFileDescriptor file(OpenRegularFile(path, O_RDONLY));
    const int fd = file.Get();
    if (fd < 0) {
        return false;
    }
    contents.clear();
    // One allocation for a file of known size, read straight into the string.
    size_t expected = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (const int refusal =
                RefusalBySize(static_cast<unsigned long long>(st.st_size), bounds)) {
            errno = refusal;
            return false;
        }
        expected = static_cast<size_t>(st.st_size);
    }
    constexpr size_t kChunk = 65536;
    try {
        contents.reserve(expected + spare);
        for (;;) {
            const size_t used = contents.size();
            if (const int refusal = RefusalBySize(used, bounds)) {  // grew while it was read
                contents = std::string();
                errno = refusal;
                return false;
            }
            // The file's size first, then (should it have grown) a chunk at a time.
            const size_t room = used < expected ? expected - used : kChunk;
            contents.resize(used + room);
            ssize_t n = ::read(fd, contents.data() + used, room);
            contents.resize(used + static_cast<size_t>(std::max<ssize_t>(n, 0)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                if (n < 0 || !ReadFileIdentity(fd, identity)) {
                    return false;
                }
                identity.contentKnown = true;
                identity.contentHash = HashContent(contents);
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
        contents = std::string();
        errno = ENOMEM;
        return false;
    }
}

bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;  // the file itself, or nothing yet: it is made there
        }
        std::string link(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            return false;
        }
        link.resize(static_cast<size_t>(n));
        target = link.starts_with('/') ? link : JoinPath(FolderOf(target), link);
    }
    errno = ELOOP;
    return false;
}

namespace {

// A temporary file beside the file a save replaces, made at once; removed when it goes, unless
// it took the file's place.
class CTemporaryFile {
public:
    explicit CTemporaryFile(const std::string& target) : path_(target + ".tmp-XXXXXX") {
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;
    ~CTemporaryFile() {
        const int saved = errno;
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (fd_ != kNone && !kept_) {
            ::unlink(path_.c_str());
        }
        errno = saved;
    }

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Closes the file; false with errno when the close reports an error of the writes before.
    bool Close() {
        const int fd = fd_;
        fd_ = kClosed;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

private:
    static constexpr int kNone = -1;    // never made
    static constexpr int kClosed = -2;  // made and closed

    std::string path_;
    int fd_ = kNone;
    bool kept_ = false;
};

// The sink of a save: each block goes to the temporary file, and into the hash of its bytes; the
// first error is kept.
class CFileSink : public CPieceSink {
public:
    explicit CFileSink(int fd) : fd_(fd) {}
    ~CFileSink() override = default;
    int Error() const { return error_; }
    uint64_t Hash() const { return hash_.Value(); }

private:
    bool Deliver(std::string_view block) override {
        if (WriteAll(fd_, block)) {
            hash_.Add(block);
            return true;
        }
        error_ = errno;
        return false;
    }

    int fd_;
    int error_ = 0;
    CContentHash hash_;
};

// The file written, once renamed into its place: the rename gave it a new change time, which is
// taken when nothing else of it changed meanwhile. Where another program got at it that soon,
// the identity stays as written, and the next save compares the bytes.
void TakeRenamedState(const std::string& target, FileIdentity& written) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        return;
    }
    if (static_cast<uint64_t>(st.st_dev) == written.device &&
        static_cast<uint64_t>(st.st_ino) == written.inode && st.st_size == written.size &&
        st.st_mtim.tv_sec == written.modifiedSeconds &&
        st.st_mtim.tv_nsec == written.modifiedNanoseconds) {
        written.changedSeconds = st.st_ctim.tv_sec;
        written.changedNanoseconds = st.st_ctim.tv_nsec;
    }
}

}  // namespace

CPieceSink::CPieceSink() : block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

CPieceSink::~CPieceSink() = default;

void CPieceSink::WriteLarge(std::string_view piece) {
    DeliverBlock();
    if (piece.size() < kBlockSize) {
        std::memcpy(block_.get(), piece.data(), piece.size());
        used_ = piece.size();
    } else if (!failed_) {
        failed_ = !Deliver(piece);  // as it is: no copy of a large piece
    }
}

void CPieceSink::DeliverBlock() {
    if (used_ > 0 && !failed_) {
        failed_ = !Deliver(std::string_view(block_.get(), used_));
    }
    used_ = 0;
}

bool CPieceSink::Flush() {
    DeliverBlock();
    return !failed_;
}

CStringSink::~CStringSink() = default;

bool CStringSink::Deliver(std::string_view block) {
    text_.append(block);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                         unsigned newFileMode, FileReplacement* replacement) {
    return WriteFileAtomically(
        path, [contents](CPieceSink& sink) { sink.Write(contents); }, error, newFileMode,
        replacement);
}

bool WriteFileAtomically(const std::string& path, const FileProducer& produce, std::string* error,
                         unsigned newFileMode, FileReplacement* replacement) {
    // A link stays a link: the file it names is the one replaced, so a failure names that file.
    std::string viaLink;
    auto fail = [&](const char* what, int err) {
        if (error != nullptr) {
            *error = viaLink + what + SystemErrorText(err);
        }
        errno = err;
        return false;
    };
    try {
        std::string target;
        if (!FollowLinks(path, target)) {
            return fail("", errno);
        }
        if (target != path) {
            viaLink = "это ссылка на \"" + target + "\"; ";
        }
        mode_t mode = static_cast<mode_t>(newFileMode);
        struct stat st {};
        const bool exists = ::stat(target.c_str(), &st) == 0;
        if (exists) {
            if (!S_ISREG(st.st_mode)) {
                return fail("", S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFileError);
            }
            // The rename would replace whatever the folder allows; a file its user may not write
            // stays as it is.
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
                return fail("", errno);
            }
            mode = st.st_mode & 07777;
        }

        CTemporaryFile temp(target);
        if (temp.Fd() < 0) {
            return fail("не удалось создать временный файл рядом с ним: ", errno);
        }
        if (::fchmod(temp.Fd(), mode) != 0) {
            return fail("", errno);
        }
        if (exists) {
            KeepOwner(temp.Fd(), st);
        }
        CFileSink sink(temp.Fd());
        produce(sink);
        if (!sink.Flush()) {
            return fail("", sink.Error());
        }
        if (::fsync(temp.Fd()) != 0 ||
            (replacement != nullptr && !ReadFileIdentity(temp.Fd(), replacement->written)) ||
            !temp.Close()) {
            return fail("", errno);
        }
        if (replacement != nullptr && replacement->expected) {
            if (const int failure = ReplaceKeepingOther(temp.Path(), target, *replacement->expected,
                                                        replacement->keptAside)) {
                return fail("не удалось заменить его новым: ", failure);
            }
        } else if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
            return fail("не удалось заменить его новым: ", errno);
        }
        temp.Keep();
        if (replacement != nullptr) {
            replacement->written.contentKnown = true;
            replacement->written.contentHash = sink.Hash();
            TakeRenamedState(target, replacement->written);
        }
        // Make the rename itself durable.
        const CFileDescriptor folder(
            ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() >= 0) {
            ::fsync(folder.Get());
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Whatever the producer held is given back by now; the reason is told without a link's
        // name, which would take memory again.
        return FailForLackOfMemory(error);
    }
}

bool FailForLackOfMemory(std::string* error) {
    if (error != nullptr) {
        try {
            *error = SystemErrorText(ENOMEM);
        } catch (const std::bad_alloc&) {
            error->clear();
        }
    }
    errno = ENOMEM;
    return false;
}

bool FindFiles(const std::string& folder, const std::string& mask, std::vector<std::string>& files,
               bool withFolder, bool ignoreCase) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::vector<std::string> found;
    int flags = ignoreCase ? FNM_CASEFOLD : 0;
    while (dirent* entry = ::readdir(dir)) {
        if (IsDotDirectory(entry->d_name) || ::fnmatch(mask.c_str(), entry->d_name, flags) != 0) {
            continue;
        }
        struct stat st {};
        std::string full = JoinPath(folder, entry->d_name);
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        found.push_back(withFolder ? full : std::string(entry->d_name));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsDotDirectory(std::string_view name) {
    return name == "." || name == "..";
}

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return IsDirectory(path);
}
