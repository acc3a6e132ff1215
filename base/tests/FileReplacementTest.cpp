// A save that expects the file it last read or wrote replaces only that one: a file another
// program put, wrote or made in its place is kept aside whole, also where the file system can
// neither exchange two names nor refuse to replace one (renameat2 unsupported, as on NFS).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/FileReplacement.h"

namespace {

// What another program does to a file between the saver's look and its save.
struct OtherProgram {
    const char* what;
    bool fileThere;          // whether the saver last saw a file there
    bool removes;            // the other program removes the file first
    const char* otherBytes;  // what the other program writes there; null: nothing
    bool inPlace;            // written into the same file rather than a new one
};

const OtherProgram kOtherPrograms[] = {
    {"nothing", true, false, nullptr, false},
    {"another file put in its place", true, false, "другой", false},
    {"written over in place", true, false, "другой файл", true},
    {"removed", true, true, nullptr, false},
    {"made where there was none", false, false, "новый", false},
};

bool WriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

// Every case in `folder`; the first thing that went wrong, or nothing.
std::string CheckReplacements(const std::string& folder) {
    int n = 0;
    for (const OtherProgram& other : kOtherPrograms) {
        const std::string path = JoinPath(folder, std::to_string(++n) + ".xml");
        const std::string failure = std::string(other.what) + ": ";
        FileReplacement first;
        first.expected = FileIdentity{};
        if (other.fileThere && !WriteFileAtomically(path, "старый", nullptr, 0644, &first)) {
            return failure + "the first save failed";
        }
        if (other.removes && std::remove(path.c_str()) != 0) {
            return failure + "the other program could not remove it";
        }
        if (other.otherBytes != nullptr &&
            !(other.inPlace ? WriteInPlace(path, other.otherBytes)
                            : WriteFileAtomically(path, other.otherBytes))) {
            return failure + "the other program could not write";
        }
        FileReplacement save;
        save.expected = first.written;
        if (!WriteFileAtomically(path, "новый файл", nullptr, 0644, &save)) {
            return failure + "the save failed: " + std::to_string(errno);
        }
        std::string now;
        ReadWholeFile(path, now);
        if (now != "новый файл") {
            return failure + "the file holds " + now;
        }
        FileIdentity written;
        const CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!ReadFileIdentity(file.Get(), written) || written != save.written) {
            return failure + "the identity given back is not the file's";
        }
        std::vector<std::string> aside;
        FindFiles(folder, std::to_string(n) + ".xml.*", aside, true);
        const std::vector<std::string> expected = other.otherBytes != nullptr
                                                      ? std::vector<std::string>{save.keptAside}
                                                      : std::vector<std::string>{};
        if (aside != expected) {
            return failure + "beside it lie " + std::to_string(aside.size()) +
                   " files; kept aside: " + save.keptAside;
        }
        std::string kept;
        if (other.otherBytes != nullptr &&
            (!save.keptAside.starts_with(path + ".changed-") ||
             !ReadWholeFile(save.keptAside, kept) || kept != other.otherBytes)) {
            return failure + "kept aside as " + save.keptAside + ": " + kept;
        }
    }
    return {};
}

// Makes renameat2 fail with EINVAL in this process, as a file system without it does.
bool TakeAwayRenameat2() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

TEST(FileReplacementTest, OnlyTheFileExpectedIsReplacedAndAnyOtherKeptAside) {
    testsupport::TempFolder folder;
    EXPECT_EQ(CheckReplacements(folder.Path()), "");
}

TEST(FileReplacementTest, TheSameWhereTheFileSystemCannotExchangeNames) {
    testsupport::TempFolder folder;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string failure = "renameat2 could not be taken away";
        if (TakeAwayRenameat2() &&
            ::renameat2(AT_FDCWD, "/nonexistent/a", AT_FDCWD, "/nonexistent/b", RENAME_NOREPLACE) !=
                0 &&
            errno == EINVAL) {
            failure = CheckReplacements(folder.Path());
        }
        const bool written = ::write(report[1], failure.data(), failure.size()) >= 0;
        ::_exit(written ? 0 : 1);
    }
    ::close(report[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failure, "");
}

}  // namespace
