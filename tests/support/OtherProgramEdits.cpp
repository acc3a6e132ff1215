/*
 * Supplies tables of named edits that another program might make to a file, for tests that check
 * whether code notices a change. ChangingEdits alters the bytes in several ways, down to same-size
 * rewrites whose size and modification time match the old file's. SameBytesEdits touches or
 * rewrites the file without changing its bytes. Each edit returns the bytes left in the file. The
 * edits that need it wait until the change time differs, so a reader can still tell by the change
 * time or the bytes.
 */
#include "OtherProgramEdits.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/FileHelpers.h"

namespace testsupport {
namespace {

// How long a file system's clock may take to move on.
constexpr auto kClockLimit = std::chrono::seconds(30);

// The same bytes with one digit changed: the same size.
std::string SameSizeOther(std::string bytes) {
    // The last digit flips, 9 to 8 and any other digit to 9: "v=19" becomes "v=18", and "n=3"
    // becomes "n=9".
    const size_t digit = bytes.find_last_of("0123456789");
    // Without a digit, the test is marked failed and the bytes come back unchanged.
    EXPECT_NE(digit, std::string::npos);
    if (digit != std::string::npos) {
        bytes[digit] = bytes[digit] == '9' ? '8' : '9';
    }
    return bytes;
}

bool WriteInPlace(const std::string& path, const std::string& bytes) {
    // There is no O_CREAT, so the file must already exist; truncating it keeps its inode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Waits until the file's change time differs from `before`: a file system whose clock did not
// move on since then is given a change again, until it has.
void WaitForNewChangeTime(const std::string& path, const struct stat& before) {
    const auto limit = std::chrono::steady_clock::now() + kClockLimit;
    struct stat now {};
    // Rewriting the same mode with chmod changes nothing but the change time. This nudges the
    // change time forward each millisecond until the file system's clock has moved, for up to 30
    // s.
    while (::stat(path.c_str(), &now) == 0 && SameTime(now.st_ctim, before.st_ctim) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::chmod(path.c_str(), now.st_mode & 07777);
    }
    EXPECT_FALSE(SameTime(now.st_ctim, before.st_ctim));
}

// Writes `bytes` in place and sets the modification time to `before`'s, moved by `nanoseconds`.
std::string WriteWithTime(const std::string& path, const std::string& bytes, long nanoseconds) {
    struct stat before {};
    EXPECT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_TRUE(WriteInPlace(path, bytes));
    timespec times[2] = {before.st_atim, before.st_mtim};
    // Only 0 or 1 is ever added, so one carry is enough: 999999999 + 1 becomes 0, with the second
    // raised by one.
    times[1].tv_nsec += nanoseconds;
    if (times[1].tv_nsec == 1000000000) {
        times[1].tv_nsec = 0;
        ++times[1].tv_sec;
    }
    // utimensat itself updates the change time, but on a coarse clock that may still equal the
    // earlier one, hence the wait that follows.
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    WaitForNewChangeTime(path, before);
    return bytes;
}

}  // namespace

std::vector<OtherProgramEdit> ChangingEdits(const std::string& addition) {
    return {
        {"another file put in its place",
         [addition](const std::string& path, const std::string&) {
             const std::string other = addition + addition;
             EXPECT_TRUE(WriteFileAtomically(path, other));
             return other;
         }},
        {"written over in place",
         [addition](const std::string& path, const std::string& old) {
             const std::string other = old + addition;
             EXPECT_TRUE(WriteInPlace(path, other));
             return other;
         }},
        {"written over in place to the same size, a nanosecond later",
         [](const std::string& path, const std::string& old) {
             // The size is the same and the modification time moves one nanosecond, so only a
             // reader that compares nanoseconds or the change time sees the edit.
             return WriteWithTime(path, SameSizeOther(old), 1);
         }},
        {"written over in place to the same size, its modification time put back",
         [](const std::string& path, const std::string& old) {
             // The size and modification time match the old file exactly, which leaves the change
             // time as the only sign of the edit.
             return WriteWithTime(path, SameSizeOther(old), 0);
         }},
        {"removed and made anew",
         [](const std::string& path, const std::string& old) {
             // The file is removed first, so a new file appears at the path, holding bytes of the
             // old size.
             EXPECT_EQ(std::remove(path.c_str()), 0);
             const std::string other = SameSizeOther(old);
             EXPECT_TRUE(WriteFileAtomically(path, other));
             return other;
         }},
    };
}

std::vector<OtherProgramEdit> SameBytesEdits() {
    return {
        {"touched",
         [](const std::string& path, const std::string& old) {
             struct stat before {};
             EXPECT_EQ(::stat(path.c_str(), &before), 0);
             // A null time list sets both times to now and leaves the bytes as they were.
             EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
             WaitForNewChangeTime(path, before);
             return old;
         }},
        {"written over in place with the same bytes",
         [](const std::string& path, const std::string& old) {
             EXPECT_TRUE(WriteInPlace(path, old));
             return old;
         }},
        {"replaced by a copy of the same bytes",
         [](const std::string& path, const std::string& old) {
             EXPECT_TRUE(WriteFileAtomically(path, old));
             return old;
         }},
    };
}

}  // namespace testsupport
