// The store, a template and the tab texts read by a process whose address space is too small for
// them: whether memory runs out while the file is read and parsed or while its objects are made,
// the process goes on. What does not fit is refused and told as a file that cannot be read
// ("недостаточно памяти"), nothing of it stays half made, and the file is neither saved over nor
// renamed aside. Each read runs in a fresh process (read_under_limit) under a lowered limit; the
// limit climbs until everything fits.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "DeviceTestSupport.h"
#include "ReadUnderLimit.h"

extern char** environ;

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;

// What the child reads under the limit.
enum class Read { kStore, kTemplate, kTabTexts };

const char* NameOf(Read read) {
    switch (read) {
        case Read::kStore:
            return "store";
        case Read::kTemplate:
            return "template";
        case Read::kTabTexts:
            return "tabtexts";
    }
    return "";
}

// Test names and messages show what is read by its name.
void PrintTo(Read read, std::ostream* out) {
    *out << NameOf(read);
}

constexpr size_t kStep = size_t{4} << 20;
constexpr size_t kLargestBudget = size_t{256} << 20;

// Writes `head`, then `count` bytes `filler`, then `tail`.
void WriteWithFiller(const std::string& path, const std::string& head, char filler, size_t count,
                     const std::string& tail) {
    std::ofstream file(path, std::ios::binary);
    file << head;
    const std::string piece(size_t{1} << 16, filler);
    for (size_t written = 0; written < count; written += piece.size()) {
        file.write(piece.data(),
                   static_cast<std::streamsize>(std::min(piece.size(), count - written)));
    }
    file << tail;
    ASSERT_TRUE(file.flush());
}

// A list text whose last listitem ends in a var holding the big value: the text before the value
// and the text after it.
std::pair<std::string, std::string> StoreAroundBigValue(
    const std::string& items, int id,
    const std::vector<std::pair<std::string, std::string>>& vars) {
    const std::string store = StoreText(items + ListItemText(id, kReadType, vars));
    const size_t end = store.rfind("    </listitem>");
    return {store.substr(0, end) + "        <var name=\"" + kBigVar + "\">",
            "</var>\n" + store.substr(end)};
}

// The file as the system tells it: the same file, unchanged, as long as it compares equal.
struct FileState {
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_size,
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

class MemoryLimitTest : public HelperFixture, public ::testing::WithParamInterface<Read> {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        switch (GetParam()) {
            case Read::kStore: {
                path_ = StorePath();
                std::string items;
                for (size_t id = 1; id <= kStoreObjects; ++id) {
                    items += ListItemText(static_cast<int>(id), kReadType, {});
                }
                WriteData(CDeviceHelper::kStoreFileName, StoreText(items));
                break;
            }
            case Read::kTemplate: {
                path_ = DataFile("Большой.dvt");
                WriteData(CDeviceHelper::kStoreFileName, StoreText(SmallItem(1)));
                const auto [head, tail] = StoreAroundBigValue(
                    "", 0, {{std::to_string(kTemplateParameter), kTemplateValue}});
                WriteWithFiller(path_, head, 'x', kBigSize, tail);
                break;
            }
            case Read::kTabTexts:
                path_ = DataFile(CDeviceHelper::kTabTextFileName);
                WriteWithFiller(path_,
                                "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Devices><" +
                                    std::string(kReadType) + "><Tab name=\"Tab\">",
                                '\xC6', kTabTextSize,
                                "</Tab></" + std::string(kReadType) + "></Devices>");
                break;
        }
        placed_ = StateOf(path_);
    }

    static std::string SmallItem(int id) {
        return ListItemText(id, kReadType,
                            {{"Name", "Объект " + std::to_string(id)},
                             {"DeviceID", std::to_string(id)},
                             {"PID", "-1"},
                             {std::to_string(kTemplateParameter), kStoredValue}});
    }

    // Reads in a child process under the budget; its exit code, or -1 when it did not exit.
    int ReadUnderLimit(size_t budget) {
        const char* what = NameOf(GetParam());
        const std::string program = IRVAK_READ_UNDER_LIMIT;
        const std::string budgetText = std::to_string(budget);
        const std::string folder = DataFolder();
        std::vector<char*> argv = {
            const_cast<char*>(program.c_str()), const_cast<char*>(what),
            const_cast<char*>(folder.c_str()),  const_cast<char*>(budgetText.c_str()),
            const_cast<char*>(path_.c_str()),   nullptr};
        pid_t child = 0;
        if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            return -1;
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            ADD_FAILURE() << "the child ended by signal " << WTERMSIG(status);
            return -1;
        }
        return WEXITSTATUS(status);
    }

    std::string path_;
    FileState placed_;
};

TEST_P(MemoryLimitTest, WhatDoesNotFitIsRefusedAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space at start, so that "
                    "no limit of it can fall inside the read";
#endif
    std::vector<int> outcomes;
    std::string seen;
    for (size_t budget = kStep; budget <= kLargestBudget; budget += kStep) {
        const int outcome = ReadUnderLimit(budget);
        outcomes.push_back(outcome);
        seen += std::to_string(budget >> 20) + " MiB: " + std::to_string(outcome) + "; ";
        EXPECT_TRUE(StateOf(path_) == placed_) << "the file is as it was; " << seen;
        if (outcome != kReadRefusedReading && outcome != kReadRefusedMaking) {
            break;
        }
    }
    EXPECT_EQ(outcomes.back(), kReadWhole) << seen;
    // Where the limit falls: a store of many objects inside the making of them, after the parse;
    // a template with one large value before it is read, since reading it takes most of what it
    // needs. A tab text needs less memory once its file is parsed than its parse did.
    if (GetParam() != Read::kTabTexts) {
        const ReadOutcome expected =
            GetParam() == Read::kStore ? kReadRefusedMaking : kReadRefusedReading;
        EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), expected), outcomes.end()) << seen;
    }
    std::vector<std::string> copies;
    ASSERT_TRUE(FindFiles(DataFolder(), "*.unreadable-*", copies, false));
    ASSERT_TRUE(FindFiles(DataFolder(), "*.tmp-*", copies, false));
    EXPECT_TRUE(copies.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, MemoryLimitTest,
                         ::testing::Values(Read::kStore, Read::kTemplate, Read::kTabTexts),
                         [](const ::testing::TestParamInfo<Read>& info) {
                             return std::string(NameOf(info.param));
                         });

}  // namespace
