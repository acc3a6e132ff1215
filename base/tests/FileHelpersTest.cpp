// Reading and writing whole files: regular files of any size; anything else is refused.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FileConditions.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/SystemErrors.h"

namespace {

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 31 + i / 251);  // zero bytes included
    }
    return bytes;
}

TEST(FileHelpersTest, ReadWholeFileReadsEveryByteAndKeepsTheSpareRoom) {
    testsupport::TempFolder folder;
    for (size_t size : {size_t{0}, size_t{1}, size_t{65536}, size_t{200001}}) {
        SCOPED_TRACE(size);
        const std::string path = folder.File("file.bin");
        const std::string bytes = Pattern(size);
        ASSERT_TRUE(WriteFileAtomically(path, bytes));
        std::string read = "left over";
        ASSERT_TRUE(ReadWholeFile(path, read, 8));
        EXPECT_EQ(read, bytes);
        EXPECT_GE(read.capacity(), size + 8);
    }
}

// A named pipe, a folder or a device is never read, opened for writing nor replaced, and the
// call does not wait on it: it is refused at once with its reason and stays as it was.
TEST(FileHelpersTest, AnythingButARegularFileIsRefusedAtOnceAndStaysAsItWas) {
    testsupport::TempFolder folder;
    testsupport::NamedPipe pipe(folder.File("pipe"));
    const std::string subfolder = folder.File("folder");
    ASSERT_EQ(::mkdir(subfolder.c_str(), 0700), 0);
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {pipe.Path(), kNotRegularFileError},
        {subfolder, EISDIR},
        {"/dev/null", kNotRegularFileError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string read = "kept";
        errno = 0;
        EXPECT_FALSE(ReadWholeFile(c.path, read));
        EXPECT_EQ(errno, c.error);
        errno = 0;
        EXPECT_EQ(OpenRegularFile(c.path, O_WRONLY | O_CREAT | O_TRUNC), -1);
        EXPECT_EQ(errno, c.error);
        std::string error;
        errno = 0;
        EXPECT_FALSE(WriteFileAtomically(c.path, "new", &error));
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(error, SystemErrorText(c.error));
    }
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(pipe.Exists());
    EXPECT_TRUE(IsDirectory(subfolder));
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(folder.Path(), "*", files, false));
    EXPECT_TRUE(files.empty()) << "no temporary file is left";
}

// A regular file opened for writing with O_TRUNC is emptied; its descriptor blocks as usual.
TEST(FileHelpersTest, ARegularFileOpensAndIsEmptiedOnlyWhenAsked) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("file", "old bytes");
    const int kept = OpenRegularFile(path, O_WRONLY);
    ASSERT_GE(kept, 0);
    EXPECT_EQ(::fcntl(kept, F_GETFL) & O_NONBLOCK, 0);
    ::close(kept);
    EXPECT_EQ(folder.Read("file"), "old bytes");
    const int emptied = OpenRegularFile(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(emptied, 0);
    ::close(emptied);
    EXPECT_EQ(folder.Read("file"), "");
}

TEST(FileHelpersTest, ReadWholeFileOfAMissingFileFails) {
    testsupport::TempFolder folder;
    std::string read;
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(folder.File("none"), read));
    EXPECT_EQ(errno, ENOENT);
}

// A save through a symbolic link lands in the file the link names, in that file's folder, and
// the link stays a link; a read follows it too.
TEST(FileHelpersTest, ALinkIsFollowedAndStays) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(MakeFolders(folder.File("elsewhere")));
    const struct {
        const char* name;
        std::string target;  // as the link holds it
        std::string file;    // the file it comes to
    } cases[] = {
        {"absolute", folder.File("elsewhere/a.xml"), folder.File("elsewhere/a.xml")},
        {"relative", "elsewhere/b.xml", folder.File("elsewhere/b.xml")},
        {"chain", "relative", folder.File("elsewhere/b.xml")},
        {"dangling", "elsewhere/new.xml", folder.File("elsewhere/new.xml")},
    };
    folder.Write("elsewhere/a.xml", "old a");
    folder.Write("elsewhere/b.xml", "old b");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = folder.File(c.name);
        ASSERT_TRUE(testsupport::MakeLink(c.target, link));
        const std::string bytes = std::string("saved through ") + c.name;
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(link, bytes, &error)) << error;
        EXPECT_TRUE(testsupport::IsLink(link));
        std::string read;
        ASSERT_TRUE(ReadWholeFile(c.file, read));
        EXPECT_EQ(read, bytes);
        ASSERT_TRUE(ReadWholeFile(link, read));
        EXPECT_EQ(read, bytes);
    }
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(folder.File("elsewhere"), "*", files, false));
    EXPECT_EQ(files, (std::vector<std::string>{"a.xml", "b.xml", "new.xml"}))
        << "no temporary file is left";

    // Links that lead round in a circle name no file: nothing is written anywhere.
    ASSERT_TRUE(testsupport::MakeLink("loop-b", folder.File("loop-a")));
    ASSERT_TRUE(testsupport::MakeLink("loop-a", folder.File("loop-b")));
    std::string error;
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(folder.File("loop-a"), "x", &error));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(error, SystemErrorText(ELOOP));
    EXPECT_TRUE(testsupport::IsLink(folder.File("loop-a")));
}

// A path that names a device, itself or through a link, is refused before it is opened: opening
// a serial port alone would toggle its modem lines.
TEST(FileHelpersTest, ADeviceIsRefusedWithoutBeingOpened) {
    testsupport::TempFolder folder;
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    const std::string link = folder.File("devices.xml");
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), link));
    for (const std::string& path : {device.Path(), link}) {
        SCOPED_TRACE(path);
        std::string read;
        errno = 0;
        EXPECT_FALSE(ReadWholeFile(path, read));
        EXPECT_EQ(errno, kNotRegularFileError);
        errno = 0;
        EXPECT_EQ(OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC), -1);
        EXPECT_EQ(errno, kNotRegularFileError);
        errno = 0;
        EXPECT_FALSE(WriteFileAtomically(path, "new"));
        EXPECT_EQ(errno, kNotRegularFileError);
    }
    EXPECT_FALSE(device.WasOpened());
    EXPECT_TRUE(testsupport::IsLink(link));
}

// A whole-file read takes no file above its bound, however large the file claims to be: it is
// refused at once and left as it is.
TEST(FileHelpersTest, AFileAboveTheBoundIsRefusedUnread) {
    testsupport::TempFolder folder;
    const std::string huge = folder.File("huge.xml");
    const unsigned long long hugeSize = 64ULL << 30;
    ASSERT_TRUE(testsupport::MakeSparseFile(huge, hugeSize));
    std::string read = "kept";
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(huge, read));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(testsupport::FileSize(huge), static_cast<long long>(hugeSize));

    const std::string small = folder.Write("small.xml", std::string(100, 'x'));
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(small, read, 0, 99));
    EXPECT_EQ(errno, EFBIG);
    ASSERT_TRUE(ReadWholeFile(small, read, 0, 100));
    EXPECT_EQ(read, std::string(100, 'x'));

    // One the machine could hold but there is no room for now is refused unread as well.
    const struct {
        WholeFileBounds bounds;
        int error;  // 0: read
    } cases[] = {
        {{1000, 99}, ENOMEM},
        {{99, 1000}, EFBIG},
        {{99, 99}, EFBIG},
        {{100, 100}, 0},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(ReadWholeFile(small, read, 0, c.bounds), c.error == 0);
        EXPECT_EQ(errno, c.error);
    }
}

// The save of a file its user may not write fails with the system's reason, and the file stays as
// it is, its mode too; behind a link, the reason names the file the link leads to.
TEST(FileHelpersTest, AFileItsUserMayNotWriteIsNotReplaced) {
    testsupport::TempFolder folder;
    const std::string locked = folder.File("locked");
    ASSERT_TRUE(MakeFolders(locked));
    const std::string inLocked = folder.Write("locked/file.xml", "old");
    const std::string readOnly = folder.Write("read-only.xml", "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ASSERT_TRUE(testsupport::MakeLink(readOnly, folder.File("to-read-only.xml")));
    ASSERT_TRUE(testsupport::MakeLink(inLocked, folder.File("to-locked.xml")));
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const struct {
        std::string path;
        std::string file;
        std::string error;
    } cases[] = {
        {readOnly, readOnly, "нет прав доступа"},
        {folder.File("to-read-only.xml"), readOnly,
         "это ссылка на \"" + readOnly + "\"; нет прав доступа"},
        {inLocked, inLocked, "не удалось создать временный файл рядом с ним: нет прав доступа"},
        {folder.File("to-locked.xml"), inLocked,
         "это ссылка на \"" + inLocked +
             "\"; не удалось создать временный файл рядом с ним: нет прав доступа"},
    };
    testsupport::ScopedFilePermissions permissions;
    ASSERT_TRUE(permissions.IsActive());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        struct stat before {};
        ASSERT_EQ(::stat(c.file.c_str(), &before), 0);
        std::string error;
        errno = 0;
        EXPECT_FALSE(WriteFileAtomically(c.path, "new", &error));
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(error, c.error);
        struct stat after {};
        ASSERT_EQ(::stat(c.file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        std::string read;
        ASSERT_TRUE(ReadWholeFile(c.file, read));
        EXPECT_EQ(read, "old");
    }
    std::vector<std::string> files;
    ASSERT_TRUE(FindFiles(folder.Path(), "*.tmp-*", files, false));
    ASSERT_TRUE(FindFiles(locked, "*.tmp-*", files, false));
    EXPECT_TRUE(files.empty());
}

constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

struct Owner {
    uid_t user;
    gid_t group;
    mode_t mode;
};

Owner OwnerOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

// A save by the superuser leaves the file to its owner and group, with its mode.
TEST(FileHelpersTest, ASaveKeepsTheOwnerAndGroupOfTheFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to another user";
    }
    testsupport::TempFolder folder;
    const std::string path = folder.Write("devices.xml", "old");
    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
    EXPECT_EQ(folder.Read("devices.xml"), "new");
    const Owner owner = OwnerOf(path);
    EXPECT_EQ(owner.user, kOtherUser);
    EXPECT_EQ(owner.group, kOtherGroup);
    EXPECT_EQ(owner.mode, 0640U);
}

// A user who may not give a file away still saves a file he may write: it becomes his, in the
// group of the old file when he belongs to it, else in his own.
TEST(FileHelpersTest, WithoutTheRightToGiveAFileAwayTheSaveGoesOnAndKeepsWhatItMay) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can make the files of another user and join a group";
    }
    constexpr gid_t kSharedGroup = 4242;
    testsupport::TempFolder folder;
    const struct {
        const char* name;
        gid_t group;  // of the old file
        gid_t kept;   // of the saved one
    } cases[] = {
        {"shared.xml", kSharedGroup, kSharedGroup},
        {"foreign.xml", kOtherGroup, 0},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Write(c.name, "old");
        ASSERT_EQ(::chown(path.c_str(), kOtherUser, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    }
    // In a child process: the groups of a process are its threads' alike.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {0, kSharedGroup};
        if (::setgroups(2, groups) != 0) {
            _exit(2);
        }
        testsupport::ScopedFilePermissions permissions;
        bool saved = permissions.IsActive();
        for (const auto& c : cases) {
            saved = WriteFileAtomically(folder.File(c.name), "new") && saved;
        }
        _exit(saved ? 0 : 3);
    }
    ASSERT_TRUE(testsupport::ReapChild(child, 10000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.Read(c.name), "new");
        const Owner owner = OwnerOf(folder.File(c.name));
        EXPECT_EQ(owner.user, 0U);
        EXPECT_EQ(owner.group, c.kept);
        EXPECT_EQ(owner.mode, 0666U);
    }
}

}  // namespace

namespace {

// Writes `pieces` in turn: single characters, small pieces and pieces of one block and more,
// so that they cross the sink's blocks every way.
void WritePieces(CPieceSink& sink, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        if (piece.size() == 1) {
            sink.Write(piece[0]);
        } else {
            sink.Write(piece);
        }
    }
}

std::vector<std::string> MixedPieces() {
    std::vector<std::string> pieces;
    const size_t sizes[] = {1,
                            7,
                            0,
                            CPieceSink::kBlockSize - 9,
                            1,
                            1,
                            CPieceSink::kBlockSize,
                            3,
                            CPieceSink::kBlockSize * 2 + 5,
                            CPieceSink::kBlockSize - 3,
                            1};
    size_t offset = 0;
    for (size_t size : sizes) {
        pieces.push_back(Pattern(size + offset).substr(offset));
        offset += 13;
    }
    for (int i = 0; i < 100000; ++i) {
        pieces.push_back(i % 3 == 0 ? std::string(1, static_cast<char>(i)) : "<var>");
    }
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece;
    }
    return text;
}

std::vector<std::string> FilesIn(const testsupport::TempFolder& folder) {
    std::vector<std::string> files;
    FindFiles(folder.Path(), "*", files, false);
    return files;
}

}  // namespace

// A file written by a producer piece by piece holds every piece in order, whatever their sizes;
// a string sink gathers the same text.
TEST(FileHelpersTest, AProducerWritesTheFilePieceByPiece) {
    testsupport::TempFolder folder;
    const std::vector<std::string> pieces = MixedPieces();
    const std::string path = folder.Write("store.xml", "old");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(
        path, [&](CPieceSink& sink) { WritePieces(sink, pieces); }, &error))
        << error;
    std::string read;
    ASSERT_TRUE(ReadWholeFile(path, read, 0, SIZE_MAX));
    EXPECT_EQ(read, Joined(pieces));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"store.xml"});

    std::string gathered;
    CStringSink sink(gathered);
    WritePieces(sink, pieces);
    EXPECT_TRUE(sink.Flush());
    EXPECT_EQ(gathered, Joined(pieces));
}

// A producer that runs out of memory after blocks went to the temporary file fails the write
// with ENOMEM and its Russian reason; one that throws anything else passes it on. Either way the
// old file stays as it was and no temporary file is left.
TEST(FileHelpersTest, AProducerThatFailsLeavesTheOldFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("store.xml", "old");
    const std::string bigPiece(CPieceSink::kBlockSize * 3, 'x');
    std::string error;
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(
        path,
        [&](CPieceSink& sink) {
            sink.Write(bigPiece);
            throw std::bad_alloc();
        },
        &error));
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(error, SystemErrorText(ENOMEM));
    EXPECT_EQ(folder.Read("store.xml"), "old");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"store.xml"});

    EXPECT_THROW(WriteFileAtomically(path,
                                     [&](CPieceSink& sink) {
                                         sink.Write(bigPiece);
                                         throw std::runtime_error("producer");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(folder.Read("store.xml"), "old");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"store.xml"});
}

// On a full disk the first block that does not fit fails the write: the producer sees the sink
// fail and stops, the reason is told, and nothing is left on the disk.
TEST(FileHelpersTest, AProducerOnAFullDiskLearnsItAndNothingIsLeft) {
    testsupport::TempFolder folder;
    const std::string full = folder.File("full");
    std::string why;
    const std::unique_ptr<testsupport::FullDisk> disk = testsupport::MakeFullDisk(full, why);
    if (disk == nullptr) {
        GTEST_SKIP() << why;
    }
    const std::string path = JoinPath(full, "store.xml");
    const std::string piece(4096, 'x');
    int written = 0;
    std::string error;
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(
        path,
        [&](CPieceSink& sink) {
            for (int i = 0; i < 10000 && !sink.Failed(); ++i, ++written) {
                sink.Write(piece);
            }
        },
        &error));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(error.ends_with(SystemErrorText(ENOSPC))) << error;
    EXPECT_LT(written, 10000) << "the producer went on after the disk was full";
    std::vector<std::string> files;
    FindFiles(full, "store.xml*", files, false);
    EXPECT_TRUE(files.empty()) << "no temporary file is left";
}
