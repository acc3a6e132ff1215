// Reading and writing whole files: regular files of any size; anything else is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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

}  // namespace
