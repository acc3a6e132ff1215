// The files of the data folder as links, devices, loops of links, files far too large, files
// their user may not read or write, files of another user and files that are not text. A link is
// followed and stays a link; a file that cannot be read is refused with a message and never
// renamed aside nor replaced; a file its user may not write is read but never replaced, and the
// save tells why; a save keeps the owner of the file it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FileConditions.h"
#include "ScopedLogFolder.h"
#include "devices/SettingsSaving.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;
using CallKind = CUserInterfaceRecorder::CallKind;

// What stands where a file of the data folder is looked for.
enum class Kind {
    kLink,        // a link to the file, kept in another folder
    kDevice,      // a link to a device node
    kHuge,        // a sparse file of 64 GiB
    kLoop,        // a link to a link back to it
    kNoRight,     // a file of mode 000
    kReadOnly,    // a file of mode 444 in a writable folder
    kLockedLink,  // a link to the file, kept in a folder its user may not write
    kOtherOwner,  // a file of another user and group, mode 640
};

struct Stand {
    const char* name;
    Kind kind;
    // The reason the file is refused by, unread; null when it is read.
    const char* refusal;
    // The system's own text of the refusal, as the connector's log keeps it.
    const char* logged;
};

// Test names and messages show a stand by its name.
void PrintTo(const Stand& stand, std::ostream* out) {
    *out << stand.name;
}

const Stand kStands[] = {
    {"Link", Kind::kLink, nullptr, nullptr},
    {"Device", Kind::kDevice, "это не обычный файл", "not a regular file (errno -1000)"},
    {"Huge", Kind::kHuge, "файл слишком велик", "File too large (errno 27)"},
    {"Loop", Kind::kLoop, "слишком много символических ссылок",
     "Too many levels of symbolic links (errno 40)"},
    {"NoRight", Kind::kNoRight, "нет прав доступа", "Permission denied (errno 13)"},
    {"ReadOnly", Kind::kReadOnly, nullptr, nullptr},
    {"LockedLink", Kind::kLockedLink, nullptr, nullptr},
    {"OtherOwner", Kind::kOtherOwner, nullptr, nullptr},
};

constexpr long long kHugeSize = 64LL << 30;

// The most address space this process has held, in bytes (0 when the system does not tell).
size_t PeakAddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmPeak:")) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}
// The user and group of another user's file.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

class FileKindsTest : public HelperFixture, public ::testing::WithParamInterface<Stand> {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        // Only the superuser gives a file to another user; every other stand is tried as an
        // ordinary user, whom the permission bits bind.
        if (GetParam().kind == Kind::kOtherOwner && ::geteuid() != 0) {
            GTEST_SKIP() << "only the superuser can give a file to another user";
        }
        if (GetParam().kind != Kind::kOtherOwner) {
            ordinaryUser_.emplace();
            ASSERT_TRUE(ordinaryUser_->IsActive());
        }
    }

    Kind GetKind() const { return GetParam().kind; }
    bool IsRefused() const { return GetParam().refusal != nullptr; }
    // A save into the file goes through to it.
    bool IsSaved() const { return GetKind() == Kind::kLink || GetKind() == Kind::kOtherOwner; }

    // Puts the case's stand at `path`, holding `bytes` where it is a file.
    void Place(const std::string& path, const std::string& bytes) {
        const std::string name = path.substr(path.rfind('/') + 1);
        switch (GetKind()) {
            case Kind::kLink:
            case Kind::kLockedLink:
                target_ = temp_.File("elsewhere/" + name);
                ASSERT_TRUE(MakeFolders(temp_.File("elsewhere")));
                ASSERT_TRUE(WriteFileAtomically(target_, bytes));
                ASSERT_TRUE(testsupport::MakeLink(target_, path));
                if (GetKind() == Kind::kLockedLink) {
                    ASSERT_EQ(::chmod(temp_.File("elsewhere").c_str(), 0555), 0);
                }
                break;
            case Kind::kDevice:
                ASSERT_TRUE(device_.IsReady());
                ASSERT_TRUE(testsupport::MakeLink(device_.Path(), path));
                break;
            case Kind::kHuge:
                ASSERT_TRUE(testsupport::MakeSparseFile(path, kHugeSize));
                break;
            case Kind::kLoop:
                ASSERT_TRUE(testsupport::MakeLink(path, path + ".back"));
                ASSERT_TRUE(testsupport::MakeLink(path + ".back", path));
                break;
            case Kind::kNoRight:
            case Kind::kReadOnly:
            case Kind::kOtherOwner:
                ASSERT_TRUE(WriteFileAtomically(path, bytes));
                if (GetKind() == Kind::kOtherOwner) {
                    ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherGroup), 0);
                }
                ASSERT_EQ(::chmod(path.c_str(), GetKind() == Kind::kNoRight    ? 0
                                                : GetKind() == Kind::kReadOnly ? 0444
                                                                               : 0640),
                          0);
                break;
        }
        ASSERT_EQ(::lstat(path.c_str(), &placed_), 0);
        placedBytes_ = bytes;
    }

    // The file a save writes, where a link leads.
    std::string Written(const std::string& path) const { return target_.empty() ? path : target_; }

    // The reason a save into the file fails by.
    std::string SaveRefusal() const {
        if (IsRefused()) {
            return GetParam().refusal;
        }
        if (GetKind() == Kind::kLockedLink) {
            return "это ссылка на \"" + target_ +
                   "\"; не удалось создать временный файл рядом с ним: нет прав доступа";
        }
        return "нет прав доступа";
    }

    bool Logged(const std::string& line) const {
        return temp_.Read(CConnector::kLogName).find(line + ": " + GetParam().logged) !=
               std::string::npos;
    }
    std::string RefusalText(const std::string& path) const {
        return "Не удалось прочитать файл \"" + path + "\": " + GetParam().refusal +
               ".\nОн не будет перезаписан.";
    }

    // What stands at the path is what was placed there: the device never opened, the same link
    // or file (neither replaced nor renamed aside) with its mode and bytes, and no temporary file
    // left. The test's last look: the user's rights are restored for it.
    void ExpectUnchanged(const std::string& path) {
        ordinaryUser_.reset();
        if (GetKind() == Kind::kHuge) {
            // Refused before anything of it was read: no room was ever taken for it.
            EXPECT_LT(PeakAddressSpace(), peakAtStart_ + (size_t{1} << 30));
        }
        if (GetKind() == Kind::kDevice) {
            EXPECT_FALSE(device_.WasOpened());
        }
        struct stat now {};
        ASSERT_EQ(::lstat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, placed_.st_ino);
        EXPECT_EQ(now.st_mode, placed_.st_mode);
        EXPECT_EQ(now.st_size, placed_.st_size);
        EXPECT_EQ(now.st_mtim.tv_sec, placed_.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, placed_.st_mtim.tv_nsec);
        if (GetKind() == Kind::kNoRight) {
            ASSERT_EQ(::chmod(path.c_str(), 0400), 0);  // for an ordinary user, the owner
        }
        if (GetKind() != Kind::kDevice && GetKind() != Kind::kHuge && GetKind() != Kind::kLoop) {
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(Written(path), bytes));
            EXPECT_EQ(bytes, placedBytes_);
        }
        std::vector<std::string> copies;
        ASSERT_TRUE(FindFiles(DataFolder(), "*.unreadable-*", copies, false));
        ASSERT_TRUE(FindFiles(DataFolder(), "*.tmp-*", copies, false));
        EXPECT_TRUE(copies.empty());
    }

    // A file saved into: a link stays a link, and a file of another user stays theirs, with its
    // mode.
    void ExpectSavedInPlace(const std::string& path) {
        if (GetKind() == Kind::kLink) {
            EXPECT_TRUE(testsupport::IsLink(path));
            return;
        }
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, kOtherUser);
        EXPECT_EQ(now.st_gid, kOtherGroup);
        EXPECT_EQ(now.st_mode & 07777, 0640U);
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_.GetCalls(CallKind::kMessage)) {
            texts.push_back(call.text);
        }
        return texts;
    }
    std::vector<std::string> SaveFailures(const std::string& path) const {
        std::vector<std::string> reasons;
        for (const auto& call : ui_.GetCalls(CallKind::kSaveFailure)) {
            EXPECT_EQ(call.caption, path);
            reasons.push_back(call.text);
        }
        return reasons;
    }

    ScopedLogFolder logs_{temp_.Path()};
    testsupport::WatchedDevice device_;
    std::optional<testsupport::ScopedFilePermissions> ordinaryUser_;
    std::string target_;
    struct stat placed_ {};
    std::string placedBytes_;
    const size_t peakAtStart_ = PeakAddressSpace();
};

TEST_P(FileKindsTest, TheStore) {
    Place(StorePath(),
          StoreText(ListItemText(7, "SPI.TEST.01", {{"DeviceID", "100"}, {"PID", "-1"}})));
    Start();
    if (IsRefused()) {
        EXPECT_EQ(Messages(), std::vector<std::string>{RefusalText(StorePath())});
        EXPECT_TRUE(Logged("Cannot load " + StorePath()));
        EXPECT_TRUE(helper_->GetObjects().empty());
        EXPECT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
        EXPECT_FALSE(SaveFailures(StorePath()).empty()) << "the save is refused";
        ExpectUnchanged(StorePath());
        return;
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(helper_->GetObjects().size(), 1U);
    CDeviceObject* object = helper_->CreateObject(-1, "SPI.TEST.01", nullptr);
    ASSERT_NE(object, nullptr);
    object->ImportConfig("DeviceID=200\r\n");
    EXPECT_EQ(helper_->SaveObject(object), IsSaved());
    if (IsSaved()) {
        EXPECT_TRUE(SaveFailures(StorePath()).empty());
        std::string text;
        ASSERT_TRUE(ReadWholeFile(Written(StorePath()), text));
        EXPECT_NE(text.find("<var name=\"DeviceID\">200</var>"), std::string::npos);
        ExpectSavedInPlace(StorePath());
        return;
    }
    const std::vector<std::string> failures = SaveFailures(StorePath());
    ASSERT_FALSE(failures.empty());
    for (const std::string& reason : failures) {
        EXPECT_EQ(reason, SaveRefusal());
    }
    ExpectUnchanged(StorePath());
}

TEST_P(FileKindsTest, ATemplate) {
    Start();
    CDeviceObject* object = Add("SPI.TEST.01", 100, -1);
    const std::string path = DataFile("Основной.dvt");
    Place(path, StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}})));
    std::vector<std::string> types;
    EXPECT_EQ(helper_->ListTemplateTypes(path, types), !IsRefused());
    std::string reason = "left over";
    EXPECT_EQ(helper_->SaveTemplate(object, path, &reason), IsSaved());
    if (IsSaved()) {
        EXPECT_EQ(reason, "");
        EXPECT_EQ(types, std::vector<std::string>{"PKP.TEST.01"});
        types.clear();
        ASSERT_TRUE(helper_->ListTemplateTypes(Written(path), types));
        EXPECT_EQ(types, (std::vector<std::string>{"PKP.TEST.01", "SPI.TEST.01"}));
        ExpectSavedInPlace(path);
        return;
    }
    EXPECT_EQ(reason, SaveRefusal());
    EXPECT_EQ(types,
              IsRefused() ? std::vector<std::string>{} : std::vector<std::string>{"PKP.TEST.01"});
    if (IsRefused()) {
        EXPECT_FALSE(helper_->ApplyTemplate(object, path, &reason));
        EXPECT_EQ(reason, GetParam().refusal);
    }
    EXPECT_TRUE(Messages().empty());
    ExpectUnchanged(path);
}

TEST_P(FileKindsTest, TheSettings) {
    const std::string path = DataFile(CDeviceHelper::kIniFileName);
    Place(path, "[Main]\r\nTimeout=7\r\n");
    Start();
    CConfig& config = helper_->GetConfig();
    config.SetValue("Main", "Channel", "Channel.NET");
    const bool saved = SaveSettingsOrReport(config, ui_);
    EXPECT_EQ(saved, IsSaved());
    if (IsRefused()) {
        EXPECT_EQ(Messages(), std::vector<std::string>{RefusalText(path)});
        EXPECT_TRUE(Logged("Cannot read " + path));
    } else {
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(config.GetInt("Main", "Timeout", 0), 7);
    }
    if (IsSaved()) {
        std::string text;
        ASSERT_TRUE(ReadWholeFile(Written(path), text));
        EXPECT_EQ(text, "[Main]\r\nTimeout=7\r\nChannel=Channel.NET\r\n\r\n");
        ExpectSavedInPlace(path);
        return;
    }
    EXPECT_EQ(SaveFailures(path), std::vector<std::string>{SaveRefusal()});
    ExpectUnchanged(path);
}

TEST_P(FileKindsTest, TheTabTexts) {
    Start();
    const std::string path = DataFile(CDeviceHelper::kTabTextFileName);
    Place(path,
          "<Devices><SPI.TEST.01><Tab name=\"Оповещение\">Каналы</Tab></SPI.TEST.01></Devices>");
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"),
              IsRefused() ? "SPI.TEST.01/Оповещение" : "Каналы");
    EXPECT_TRUE(Messages().empty());
    ExpectUnchanged(path);
}

class SettingsTextTest : public HelperFixture {
protected:
    ScopedLogFolder logs_{temp_.Path()};
};

// Settings saved by an editor: after a UTF-8 byte order mark they are read whole; settings that
// are not text are told at start as any that cannot be read, and no settings save replaces them.
TEST_F(SettingsTextTest, AByteOrderMarkIsSkippedAndAFileThatIsNotTextIsToldAndKept) {
    const std::string path = DataFile(CDeviceHelper::kIniFileName);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;  // "" when the file is read
        const char* logged;
    } cases[] = {
        {"byte order mark", "\xEF\xBB\xBF[Main]\r\nChannel=Channel.NET\r\n", "", ""},
        {"UTF-16 LE", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18),
         "файл в кодировке UTF-16, она не поддерживается", "text in UTF-16 (errno -1001)"},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0M\0a\0i\0n\0]\0\r\0\n", 18),
         "файл в кодировке UTF-16, она не поддерживается", "text in UTF-16 (errno -1001)"},
        {"zero byte", "[Main]\r\nChannel=Channel.NET" + std::string(1, '\0') + "\r\n",
         "в тексте нулевой байт (строка 2, позиция 20)", "zero byte in text (errno -1002)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData(CDeviceHelper::kIniFileName, c.bytes);
        ui_.ClearCalls();
        Start();
        CConfig& config = helper_->GetConfig();
        const std::vector<CUserInterfaceRecorder::Call> messages = ui_.GetCalls(CallKind::kMessage);
        if (*c.reason == '\0') {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(config.GetString("Main", "Channel"), "Channel.NET");
            continue;
        }
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_EQ(messages[0].text, "Не удалось прочитать файл \"" + path + "\": " + c.reason +
                                        ".\nОн не будет перезаписан.");
        EXPECT_NE(temp_.Read(CConnector::kLogName).find("Cannot read " + path + ": " + c.logged),
                  std::string::npos);
        config.SetValue("Main", "Channel", "Channel.Port");
        EXPECT_FALSE(SaveSettingsOrReport(config, ui_));
        const auto failures = ui_.GetCalls(CallKind::kSaveFailure);
        ASSERT_EQ(failures.size(), 1U);
        EXPECT_EQ(failures[0].text, c.reason);
        EXPECT_EQ(temp_.Read("data/" + std::string(CDeviceHelper::kIniFileName)), c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Stands, FileKindsTest, ::testing::ValuesIn(kStands),
                         [](const ::testing::TestParamInfo<Stand>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
