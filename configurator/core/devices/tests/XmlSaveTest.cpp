// Saving an XML document: the file is the printed document, written piece by piece, and a save
// that runs out of memory anywhere inside fails as any failed save does, leaving the old file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "AddressSpaceLimit.h"
#include "TempFolder.h"
#include "base/Cp1251.h"
#include "base/SystemErrors.h"
#include "devices/XmlHelper.h"

namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kPiece = 4 * kKiB;
constexpr const char* kOldStore = "the old store";

// A windows-1251 store of `items` listitems, whose save takes many of the sink's blocks.
std::string Windows1251Store(int items) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\n<list name=\"Devices\">\n";
    for (int id = 1; id <= items; ++id) {
        text += "    <listitem ID=\"" + std::to_string(id) + "\" Type=\"SPI.Irvak.R6\">\n";
        text += "        <var name=\"Name\">" + Utf8ToCp1251("Объект ") + std::to_string(id) +
                "&#x4D9;</var>\n";
        text += "        <var name=\"257\">1</var>\n    </listitem>\n";
    }
    return text + "</list>\n";
}

// What a save in a child process came to (its exit code, none of those a test program ends with).
enum SaveResult {
    kSaved = 20,        // the file holds the printed document
    kOutOfMemory = 21,  // false, ENOMEM and its reason; the old file as it was, nothing left
    kNoLimit = 30,
    kTooMuchRoom,
    kWrongFile,
    kWrongFailure,
    kOldFileChanged,
    kTemporaryFileLeft,
};

// In a child process: takes all the memory that a limit of the address space leaves but `room`
// bytes, saves, and tells what came of it; `printed` is the document's text.
SaveResult SaveWithRoom(CXmlHelper& document, const std::string& printed, const std::string& folder,
                        const std::string& path, size_t room) {
    std::vector<void*> taken;
    taken.reserve(size_t{1} << 18);
    if (!testsupport::LimitAddressSpace(size_t{1} << 20)) {
        return kNoLimit;
    }
    for (void* piece; (piece = std::malloc(kPiece)) != nullptr;) {
        if (taken.size() == taken.capacity()) {
            return kTooMuchRoom;
        }
        taken.push_back(piece);
    }
    for (size_t given = 0; given < room && !taken.empty(); given += kPiece) {
        std::free(taken.back());
        taken.pop_back();
    }
    std::string error;
    errno = 0;
    const bool saved = document.SaveXmlFile(path, &error);
    const int savedErrno = errno;
    for (void* piece : taken) {
        std::free(piece);
    }
    if (!testsupport::LimitAddressSpace(0)) {
        return kNoLimit;
    }
    std::string read;
    ReadWholeFile(path, read, 0, SIZE_MAX);
    if (saved) {
        return read == printed ? kSaved : kWrongFile;
    }
    if (savedErrno != ENOMEM || error != SystemErrorText(ENOMEM)) {
        return kWrongFailure;
    }
    if (read != kOldStore) {
        return kOldFileChanged;
    }
    std::vector<std::string> files;
    FindFiles(folder, "*", files, false);
    return files.size() == 1 ? kOutOfMemory : kTemporaryFileLeft;
}

// The memory a save may take climbs from none to more than it needs, each save in a fresh child
// process: every save either writes the whole document or fails with ENOMEM and "недостаточно
// памяти", the old file byte for byte as it was and no temporary file left. A little room is
// enough for a store of megabytes, since the save never holds its text whole.
TEST(XmlSaveTest, ASaveThatRunsOutOfMemoryLeavesTheOldFileAndTellsWhy) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space at start, so that "
                    "no limit of it can be set";
#endif
    testsupport::TempFolder folder;
    const std::string path = folder.Write("devices.xml", kOldStore);
    CXmlHelper document;
    ASSERT_TRUE(document.ParseXmlText(Windows1251Store(20000))) << document.GetLoadError();
    const std::string printed = document.ToXmlText();
    ASSERT_GT(printed.size(), size_t{1} << 20);
    int failed = 0;
    SaveResult last = kNoLimit;
    for (size_t room = 0; room <= 192 * kKiB; room += 2 * kPiece) {
        SCOPED_TRACE(room);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(SaveWithRoom(document, printed, folder.Path(), path, room));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        last = static_cast<SaveResult>(WEXITSTATUS(status));
        ASSERT_TRUE(last == kSaved || last == kOutOfMemory) << "exit code " << last;
        failed += last == kOutOfMemory ? 1 : 0;
        if (last == kSaved) {
            ASSERT_TRUE(WriteFileAtomically(path, kOldStore));
        }
    }
    EXPECT_GT(failed, 0) << "no save ran out of memory";
    EXPECT_EQ(last, kSaved) << "192 KiB are not enough for a save";
}

}  // namespace
