// The program's window on stores of the delivered device types, each started in a fresh process
// (store_window) as the program starts: a store larger than the fixed bound of a whole-file read
// is shown whole, and under a limit of the address space or of a control group a store is either
// shown whole or refused with a message, never shown in a window that cannot paint or that the
// kernel ends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ControlGroup.h"
#include "MemorySqueeze.h"
#include "RealStore.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "devices/DeviceHelper.h"
#include "ui/MainFrame.h"

namespace {

constexpr int kLargeChildLimitMs = 180000;
// A window that does not paint within this long waits for good.
constexpr int kChildLimitMs = 60000;
constexpr size_t kMiB = size_t{1} << 20;

// What a window showed: its report, line by line.
struct Shown {
    bool reported = false;
    std::vector<std::string> lines;
};

Shown StartWindow(const testsupport::TempFolder& folder, const std::string& data,
                  size_t budget = 0) {
    const std::string output = folder.File("shown.txt");
    ::unlink(output.c_str());
    std::vector<std::string> arguments = {IRVAK_STORE_WINDOW, data, output};
    if (budget != 0) {
        arguments.push_back(std::to_string(budget));
    }
    Shown shown;
    const bool ended =
        testsupport::RunChild(arguments, budget != 0 ? kChildLimitMs : kLargeChildLimitMs);
    std::string text;
    shown.reported = ended && ReadWholeFile(output, text);
    shown.lines = SplitText(text, "\n");
    return shown;
}

std::string StoreFolder(const testsupport::TempFolder& folder,
                        const testsupport::RealStoreShape& shape) {
    const std::string data = folder.File("data");
    EXPECT_TRUE(MakeFolders(data));
    EXPECT_TRUE(testsupport::WriteRealStore(data, IRVAK_PLUGIN_DIR, shape));
    return data;
}

std::string WholeLine(const testsupport::RealStoreShape& shape) {
    return "shown " + std::to_string(shape.transmitters) + " " +
           std::to_string(shape.ObjectCount());
}

TEST(StoreWindowTest, AStoreLargerThanTheFixedBoundIsShownWhole) {
    // 6,600 transmitters with a partition and eight panels each: 66,000 objects, about 68 MB.
    const testsupport::RealStoreShape shape{6600, 8};
    testsupport::TempFolder folder;
    const std::string data = StoreFolder(folder, shape);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(JoinPath(data, CDeviceHelper::kStoreFileName), written, 0,
                              WholeFileBounds{SIZE_MAX}));
    ASSERT_GT(written.size(), kWholeFileSizeLimit);

    const Shown shown = StartWindow(folder, data);
    ASSERT_TRUE(shown.reported) << "the window never painted its tree";
    EXPECT_EQ(shown.lines, std::vector<std::string>{WholeLine(shape)});
}

// From a limit at which the window shows no store, in steps of 16 MiB, up to one at which the
// store is certainly shown: at each, the store is shown whole without a word, or refused with
// the message of a store there is no memory for, its file kept, and the window paints either way.
TEST(StoreWindowTest, UnderALimitOfTheAddressSpaceTheStoreIsShownOrRefused) {
    // 600 transmitters: 6,000 objects, about 6 MB.
    const testsupport::RealStoreShape shape{600, 8};
    testsupport::TempFolder folder;
    const std::string data = StoreFolder(folder, shape);
    const std::string storePath = JoinPath(data, CDeviceHelper::kStoreFileName);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(storePath, written));
    const std::vector<std::string> refused = {
        "shown 0 0", "box Не удалось прочитать файл \"" + storePath +
                         "\": недостаточно памяти.\\nОн не будет перезаписан."};
    const size_t room = CMainFrame::WindowRoom();
    const size_t first = room + 64 * kMiB;
    const size_t last = first + written.size() * 16 + room + 256 * kMiB;
    std::string seen;
    size_t shownWhole = 0;
    size_t refusals = 0;
    for (size_t budget = first; budget <= last; budget += 16 * kMiB) {
        const Shown shown = StartWindow(folder, data, budget);
        seen += std::to_string(budget / kMiB) + " MiB: ";
        ASSERT_TRUE(shown.reported) << seen << "the window never painted";
        if (shown.lines == refused) {
            ++refusals;
            seen += "refused; ";
        } else {
            ASSERT_EQ(shown.lines, std::vector<std::string>{WholeLine(shape)}) << seen;
            ++shownWhole;
            seen += "shown; ";
        }
        std::string now;
        ASSERT_TRUE(ReadWholeFile(storePath, now));
        ASSERT_TRUE(now == written) << seen;
    }
    EXPECT_GT(refusals, 0u) << seen;
    EXPECT_GT(shownWhole, 0u) << seen;
}

// A store of `count` listitems of the type with ID and Type alone: each an object dearer than
// its text tells, shown as a transmitter of its own.
void WriteBareStore(const std::string& data, const char* type, int count) {
    std::string text = "<?xml version=\"1.0\" ?>\n<list name=\"Devices\">\n";
    for (int id = 1; id <= count; ++id) {
        text += "    <listitem ID=\"" + std::to_string(id) + "\" Type=\"" + type + "\" />\n";
    }
    ASSERT_TRUE(
        WriteFileAtomically(JoinPath(data, CDeviceHelper::kStoreFileName), text + "</list>\n"));
}

// Under the limit of a control group of the test's own, stores of each kind from one that
// certainly fits up to ones the group cannot hold: each is shown whole and a change of it saved
// (its first transmitter's pages shown, the transmitter renamed), or refused before it is read
// with the message of a store there is no memory for, its file kept; the kernel ends no window.
// The larger ones lie both below and above the size that 16 times the file's size would admit;
// the bare listitems of the dearest delivered type are refused only once the plug-ins tell what
// their objects take.
TEST(StoreWindowTest, UnderAControlGroupsLimitTheStoreIsShownOrRefused) {
    constexpr size_t kLimit = 192 * kMiB;
    enum class Kind { kFixedVars, kWritten, kBare };
    const struct {
        const char* what;
        Kind kind;
        std::vector<int> sizes;  // transmitters, or listitems for the bare ones
    } kinds[] = {
        {"fixed vars only", Kind::kFixedVars, {300, 900, 2800, 3500}},
        {"as the program writes it", Kind::kWritten, {150, 450, 1150, 1400}},
        {"bare listitems", Kind::kBare, {1000, 5000, 30000, 40000}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::string seen;
        bool refusedBefore = false;
        size_t shownWhole = 0;
        size_t refusals = 0;
        for (const int size : kind.sizes) {
            testsupport::CTestControlGroup group(kLimit);
            if (group.Folder().empty()) {
                GTEST_SKIP() << group.WhyNot();
            }
            testsupport::TempFolder folder;
            std::string data;
            std::string whole;
            if (kind.kind == Kind::kBare) {
                data = folder.File("data");
                ASSERT_TRUE(MakeFolders(data));
                WriteBareStore(data, "SPI.Irvak.L3.02", size);
                whole = "shown " + std::to_string(size) + " " + std::to_string(size);
            } else {
                const testsupport::RealStoreShape shape{size, 8, kind.kind == Kind::kWritten};
                data = StoreFolder(folder, shape);
                whole = WholeLine(shape);
            }
            const std::string storePath = JoinPath(data, CDeviceHelper::kStoreFileName);
            std::string written;
            ASSERT_TRUE(ReadWholeFile(storePath, written, 0, WholeFileBounds{SIZE_MAX}));
            seen += std::to_string(written.size() / 1000) + " KB: ";
            const long killsBefore = group.OomKills();
            const std::string output = folder.File("shown.txt");
            int status = -1;
            testsupport::RunChild({IRVAK_STORE_WINDOW, data, output, "-", group.Folder(), "change"},
                                  kChildLimitMs, &status);
            ASSERT_TRUE(WIFEXITED(status))
                << seen << "the window was ended by signal " << WTERMSIG(status);
            ASSERT_EQ(WEXITSTATUS(status), 0) << seen;
            EXPECT_EQ(group.OomKills(), killsBefore) << seen;
            std::string text;
            ASSERT_TRUE(ReadWholeFile(output, text)) << seen;
            const std::vector<std::string> lines = SplitText(text, "\n");
            const std::vector<std::string> refused = {
                "shown 0 0", "box Не удалось прочитать файл \"" + storePath +
                                 "\": недостаточно памяти.\\nОн не будет перезаписан."};
            std::string now;
            ASSERT_TRUE(ReadWholeFile(storePath, now, 0, WholeFileBounds{SIZE_MAX}));
            if (lines == refused) {
                ++refusals;
                refusedBefore = true;
                seen += "refused; ";
                EXPECT_TRUE(now == written) << seen << "a refused store is kept as it was";
            } else {
                ASSERT_EQ(lines, (std::vector<std::string>{whole, "renamed"})) << seen;
                EXPECT_FALSE(refusedBefore) << seen << "a smaller store was refused";
                EXPECT_NE(now.find("<var name=\"Name\">Переименован</var>"), std::string::npos)
                    << seen;
                ++shownWhole;
                seen += "shown; ";
            }
        }
        EXPECT_GE(shownWhole, 2u) << seen;
        EXPECT_GE(refusals, 2u) << seen;
    }
}

// The changes of one round of store_window_saves: each with what it left and the boxes it
// showed.
struct SavedChange {
    std::string round;
    std::string change;
    bool same = false;
    bool mirrors = false;
    std::string leftFiles;
    bool treeAgrees = false;
    std::vector<std::string> boxes;
};

std::vector<SavedChange> ReadChanges(const std::vector<std::string>& lines) {
    std::vector<SavedChange> changes;
    for (const std::string& line : lines) {
        if (line.starts_with("box ")) {
            if (!changes.empty()) {
                changes.back().boxes.push_back(line.substr(4));
            }
            continue;
        }
        std::vector<std::string> words;
        SplitBySeparator(line.c_str(), words, ' ');
        if (words.size() == 6) {
            changes.push_back({words[0],
                               words[1],
                               words[2] == "same",
                               words[3] == "mirrors",
                               words[4],
                               words[5] == "agrees",
                               {}});
        }
    }
    return changes;
}

// The window removes a transmitter, adds one or switches a channel on a transmitter's page while
// memory is short, from a room too small for a save of the store up to one that holds it, then
// with memory enough. Each change is saved, or its save is told with the reason "недостаточно
// памяти" and a page's change leaves the file as it was; no temporary file stays beside it, the
// window goes on, and with memory back the change is saved.
TEST(StoreWindowTest, ASaveThatMemoryRunsOutForIsToldAndTheProgramGoesOn) {
    if (!testsupport::kCanSqueezeMemory) {
        GTEST_SKIP() << testsupport::kNoSqueezeReason;
    }
    // 100 transmitters: 1,000 objects, about 1 MB.
    const testsupport::RealStoreShape shape{100, 8};
    const std::string question = "Устройство будет удалено. Продолжить?";
    const std::string commandFailure = "Не удалось выполнить команду: недостаточно памяти.";
    for (const std::string change : {"delete", "add", "page"}) {
        SCOPED_TRACE(change);
        testsupport::TempFolder folder;
        const std::string data = StoreFolder(folder, shape);
        const std::string saveFailure =
            "Не удалось сохранить файл \"" + JoinPath(data, CDeviceHelper::kStoreFileName) +
            "\": недостаточно памяти.\\nИзменения действуют до выхода из программы, но в файле "
            "их нет.";
        const std::string output = folder.File("changes.txt");
        std::vector<std::string> arguments = {IRVAK_STORE_WINDOW_SAVES, data, output, change};
        for (size_t room = 16 << 10; room <= 32 * kMiB; room *= 2) {
            arguments.push_back(std::to_string(room));
        }
        ASSERT_TRUE(testsupport::RunChild(arguments, kLargeChildLimitMs)) << "the window ended";
        std::string text;
        ASSERT_TRUE(ReadWholeFile(output, text));
        const std::vector<SavedChange> changes = ReadChanges(SplitText(text, "\n"));
        ASSERT_EQ(changes.size(), arguments.size() - 3) << text;
        size_t failedSaves = 0;
        for (const SavedChange& made : changes) {
            SCOPED_TRACE("room " + made.round);
            EXPECT_EQ(made.change, change);
            EXPECT_EQ(made.leftFiles, "0") << "no temporary file stays";
            EXPECT_TRUE(made.treeAgrees) << "the tree shows the objects as they are";
            bool told = false;
            for (const std::string& box : made.boxes) {
                if (box == saveFailure) {
                    ++failedSaves;
                } else if (box != commandFailure) {
                    EXPECT_EQ(box, change == "delete" ? question : saveFailure);
                    continue;
                }
                told = true;
            }
            if (made.round == "enough") {
                EXPECT_FALSE(told) << "with memory back the change is saved";
            }
            if (!told) {
                EXPECT_TRUE(made.mirrors) << "a change that is not told is saved\n" << text;
            } else if (change == "page") {
                EXPECT_TRUE(made.same) << "a save that failed leaves the file as it was";
            }
        }
        EXPECT_GT(failedSaves, 0u) << "no save ran out of memory\n" << text;
    }
}

}  // namespace
