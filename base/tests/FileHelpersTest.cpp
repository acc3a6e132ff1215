// Reading a whole file: regular files of any size, and a pipe whose size is not known up front.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "base/FileHelpers.h"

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

TEST(FileHelpersTest, ReadWholeFileReadsAPipeToItsEnd) {
    testsupport::TempFolder folder;
    const std::string path = folder.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string bytes = Pattern(150000);
    std::thread writer([&] {
        std::FILE* fifo = std::fopen(path.c_str(), "wb");
        if (fifo != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), fifo);
            std::fclose(fifo);
        }
    });
    std::string read;
    const bool ok = ReadWholeFile(path, read);
    writer.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(read, bytes);
}

TEST(FileHelpersTest, ReadWholeFileOfAMissingFileFails) {
    testsupport::TempFolder folder;
    std::string read;
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(folder.File("none"), read));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
