#include "base/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "base/ContentHash.h"

namespace {

// Names tried for a file kept aside: the plain one and the numbered ones up to this number.
constexpr int kAsideNames = 1000;
// Room a name keeps for "-<number>".
constexpr size_t kNumberRoom = 16;
// Tries at replacing a file that another program removes or creates between the steps.
constexpr int kReplaceAttempts = 3;

FileIdentity IdentityOf(const struct stat& st) {
    return {true,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec),
            static_cast<int64_t>(st.st_ctim.tv_sec),
            static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

// The identity of what a path names itself (a link is not followed); none when nothing is there.
FileIdentity IdentityAt(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

// Whether the file `found` at `path` is the one expected: the same state, or the same bytes.
bool IsExpected(const char* path, const FileIdentity& found, const FileIdentity& expected) {
    return found == expected || (found.exists && expected.exists && found.size == expected.size &&
                                 HoldsKnownContent(path, expected));
}

// Whether the file system cannot do what renameat2 was asked.
bool IsUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// rename(2) that never replaces a file: EEXIST when `to` exists. Where the file system cannot
// refuse in the same step, a look just before the rename stands in. 0 or errno.
int RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (!IsUnsupported(errno)) {
        return errno;
    }
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return ::rename(from, to) == 0 ? 0 : errno;
}

// "<file>.<kind>-<yyyymmdd-hhmmss>", with room for a number after it.
std::string AsideBase(const std::string& file, std::string_view kind) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    const size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base;
    base.reserve(file.size() + kind.size() + stampLength + 2 + kNumberRoom);
    base.append(file).append(".").append(kind).append("-").append(stamp, stampLength);
    return base;
}

// Renames `file` to `base`, or "<base>-2", "<base>-3", ... when that is taken; `name` receives
// the name. The names are built within the room that `name` holds already (at least
// base.size() + kNumberRoom), so nothing is allocated. 0 or errno.
int RenameAside(const char* file, const std::string& base, std::string& name) {
    for (int n = 1; n <= kAsideNames; ++n) {
        name.assign(base);
        if (n > 1) {
            char number[kNumberRoom];
            number[0] = '-';
            const auto made = std::to_chars(number + 1, number + sizeof number, n);
            name.append(number, made.ptr);
        }
        const int error = RenameNoReplace(file, name.c_str());
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

// The old file, now at `old` after the new one took its place: removed when it is the one
// expected, else kept aside (under `old` itself when it cannot be moved).
void KeepIfOther(const std::string& old, const std::string& base, const FileIdentity& expected,
                 std::string& keptAside) {
    if (IsExpected(old.c_str(), IdentityAt(old.c_str()), expected)) {
        ::unlink(old.c_str());
    } else if (RenameAside(old.c_str(), base, keptAside) != 0) {
        keptAside.assign(old);
    }
}

// The replacement where the file system cannot exchange two names: a look at the file there,
// which goes aside when it is not the one expected, then the rename.
int ReplaceAfterLook(const std::string& temp, const std::string& target, const std::string& base,
                     const FileIdentity& expected, std::string& keptAside) {
    struct stat st {};
    FileIdentity found;
    if (::lstat(target.c_str(), &st) == 0) {
        found = IdentityOf(st);
    } else if (errno != ENOENT) {
        return errno;
    }
    if (found.exists && !IsExpected(target.c_str(), found, expected)) {
        if (const int error = RenameAside(target.c_str(), base, keptAside)) {
            keptAside.clear();
            return error;  // it stays where it is, and is not replaced
        }
    }
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

bool ReadFileIdentity(int fd, FileIdentity& identity) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    identity = IdentityOf(st);
    return true;
}

bool HoldsKnownContent(const char* path, const FileIdentity& known) {
    if (!known.exists || !known.contentKnown) {
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    CContentHash hash;
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == known.size;
    for (int64_t left = known.size; whole;) {
        char block[16384];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            whole = n == 0 && left == 0;
            break;
        }
        hash.Add(std::string_view(block, static_cast<size_t>(n)));
        left -= n;
    }
    ::close(fd);
    return whole && hash.Value() == known.contentHash;
}

bool MoveFileAside(const std::string& file, std::string_view kind, std::string& aside) {
    const std::string base = AsideBase(file, kind);
    aside.reserve(base.size() + kNumberRoom);
    if (const int error = RenameAside(file.c_str(), base, aside)) {
        errno = error;
        return false;
    }
    return true;
}

int ReplaceKeepingOther(const std::string& temp, const std::string& target,
                        const FileIdentity& expected, std::string& keptAside) {
    const std::string base = AsideBase(target, kChangedAside);
    keptAside.clear();
    keptAside.reserve(std::max(base.size(), temp.size()) + kNumberRoom);
    bool fileThere = expected.exists;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (!fileThere) {
            const int error = RenameNoReplace(temp.c_str(), target.c_str());
            if (error != EEXIST) {
                return error;
            }
            fileThere = true;  // made meanwhile: looked at once it is out of the way
            continue;
        }
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            KeepIfOther(temp, base, expected, keptAside);
            return 0;
        }
        if (errno == ENOENT) {
            fileThere = false;  // removed meanwhile: nothing to keep
            continue;
        }
        if (!IsUnsupported(errno)) {
            return errno;
        }
        return ReplaceAfterLook(temp, target, base, expected, keptAside);
    }
    return EAGAIN;
}
