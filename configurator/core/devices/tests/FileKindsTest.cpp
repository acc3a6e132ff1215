// The files of the data folder as links, devices, files far too large and files that are not
// text: a link is followed and stays a link; a device is refused without being opened, a huge
// file and one that is not text with a message, and none is changed.
#include <gtest/gtest.h>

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
enum class Stand {
    kLink,    // a link to the file, kept in another folder
    kDevice,  // a link to a device node
    kHuge,    // a sparse file of 64 GiB
};

constexpr long long kHugeSize = 64LL << 30;

class FileKindsTest : public HelperFixture, public ::testing::WithParamInterface<Stand> {
protected:
    bool IsLinkCase() const { return GetParam() == Stand::kLink; }

    // Puts the case's stand at `path`; for a link, the file elsewhere holding `bytes`, whose
    // path is returned.
    std::string Place(const std::string& path, const std::string& bytes) {
        switch (GetParam()) {
            case Stand::kLink: {
                const std::string target =
                    temp_.File("elsewhere/" + path.substr(path.rfind('/') + 1));
                EXPECT_TRUE(MakeFolders(temp_.File("elsewhere")));
                EXPECT_TRUE(WriteFileAtomically(target, bytes));
                EXPECT_TRUE(testsupport::MakeLink(target, path));
                return target;
            }
            case Stand::kDevice:
                EXPECT_TRUE(device_.IsReady());
                EXPECT_TRUE(testsupport::MakeLink(device_.Path(), path));
                return device_.Path();
            case Stand::kHuge:
                EXPECT_TRUE(testsupport::MakeSparseFile(path, kHugeSize));
                return path;
        }
        return path;
    }

    // The reason a refused file is told by.
    std::string Reason() const {
        return GetParam() == Stand::kDevice ? "это не обычный файл" : "файл слишком велик";
    }
    // The system's own text of the refusal, as the connector's log keeps it.
    std::string LoggedText() const {
        return GetParam() == Stand::kDevice ? "not a regular file (errno -1000)"
                                            : "File too large (errno 27)";
    }
    bool Logged(const std::string& line) const {
        return temp_.Read(CConnector::kLogName).find(line + ": " + LoggedText()) !=
               std::string::npos;
    }
    std::string RefusalText(const std::string& path) const {
        return "Не удалось прочитать файл \"" + path + "\": " + Reason() +
               ".\nОн не будет перезаписан.";
    }

    // A refused file is as it was: the device never opened, the huge file neither replaced nor
    // renamed aside, and no temporary file left.
    void ExpectUnchanged(const std::string& path) {
        if (GetParam() == Stand::kDevice) {
            EXPECT_FALSE(device_.WasOpened());
            EXPECT_TRUE(testsupport::IsLink(path));
        } else {
            EXPECT_EQ(testsupport::FileSize(path), kHugeSize);
        }
        std::vector<std::string> copies;
        ASSERT_TRUE(FindFiles(DataFolder(), "*.unreadable-*", copies, false));
        ASSERT_TRUE(FindFiles(DataFolder(), "*.tmp-*", copies, false));
        EXPECT_TRUE(copies.empty());
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_.GetCalls(CallKind::kMessage)) {
            texts.push_back(call.text);
        }
        return texts;
    }

    ScopedLogFolder logs_{temp_.Path()};
    testsupport::WatchedDevice device_;
};

TEST_P(FileKindsTest, TheStore) {
    const std::string target =
        Place(StorePath(),
              StoreText(ListItemText(7, "SPI.TEST.01", {{"DeviceID", "100"}, {"PID", "-1"}})));
    Start();
    if (IsLinkCase()) {
        EXPECT_EQ(helper_->GetObjects().size(), 1U);
        Add("SPI.TEST.01", 200, -1);
        EXPECT_TRUE(testsupport::IsLink(StorePath()));
        EXPECT_NE(temp_.Read("elsewhere/devices.xml").find("<var name=\"DeviceID\">200</var>"),
                  std::string::npos);
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(ui_.GetCalls(CallKind::kSaveFailure).empty());
        return;
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{RefusalText(StorePath())});
    EXPECT_TRUE(Logged("Cannot load " + StorePath()));
    EXPECT_TRUE(helper_->GetObjects().empty());
    EXPECT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
    EXPECT_FALSE(ui_.GetCalls(CallKind::kSaveFailure).empty()) << "the save is refused";
    ExpectUnchanged(StorePath());
}

TEST_P(FileKindsTest, ATemplate) {
    Start();
    CDeviceObject* object = Add("SPI.TEST.01", 100, -1);
    const std::string path = DataFile("Основной.dvt");
    const std::string target =
        Place(path, StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}})));
    std::vector<std::string> types;
    EXPECT_EQ(helper_->ListTemplateTypes(path, types), IsLinkCase());
    EXPECT_EQ(helper_->SaveTemplate(object, path), IsLinkCase());
    if (IsLinkCase()) {
        EXPECT_EQ(types, std::vector<std::string>{"PKP.TEST.01"});
        types.clear();
        ASSERT_TRUE(helper_->ListTemplateTypes(target, types));
        EXPECT_EQ(types, (std::vector<std::string>{"PKP.TEST.01", "SPI.TEST.01"}));
        EXPECT_TRUE(testsupport::IsLink(path));
        return;
    }
    EXPECT_TRUE(types.empty());
    EXPECT_FALSE(helper_->ApplyTemplate(object, path));
    ExpectUnchanged(path);
}

TEST_P(FileKindsTest, TheSettings) {
    const std::string path = DataFile(CDeviceHelper::kIniFileName);
    const std::string target = Place(path, "[Main]\r\nTimeout=7\r\n");
    Start();
    CConfig& config = helper_->GetConfig();
    config.SetValue("Main", "Channel", "Channel.NET");
    const bool saved = SaveSettingsOrReport(config, ui_);
    if (IsLinkCase()) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(config.GetInt("Main", "Timeout", 0), 7);
        EXPECT_EQ(temp_.Read("elsewhere/IrvakConfigurator.ini"),
                  "[Main]\r\nTimeout=7\r\nChannel=Channel.NET\r\n\r\n");
        EXPECT_TRUE(testsupport::IsLink(path));
        EXPECT_TRUE(Messages().empty());
        return;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Messages(), std::vector<std::string>{RefusalText(path)});
    EXPECT_TRUE(Logged("Cannot read " + path));
    const auto failures = ui_.GetCalls(CallKind::kSaveFailure);
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].text, Reason());
    ExpectUnchanged(path);
}

TEST_P(FileKindsTest, TheTabTexts) {
    Start();
    const std::string path = DataFile(CDeviceHelper::kTabTextFileName);
    Place(path,
          "<Devices><SPI.TEST.01><Tab name=\"Оповещение\">Каналы</Tab></SPI.TEST.01></Devices>");
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"),
              IsLinkCase() ? "Каналы" : "SPI.TEST.01/Оповещение");
    if (!IsLinkCase()) {
        ExpectUnchanged(path);
    }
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
         "в тексте нулевой байт", "zero byte in text (errno -1002)"},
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

INSTANTIATE_TEST_SUITE_P(Stands, FileKindsTest,
                         ::testing::Values(Stand::kLink, Stand::kDevice, Stand::kHuge),
                         [](const ::testing::TestParamInfo<Stand>& info) {
                             switch (info.param) {
                                 case Stand::kLink:
                                     return "Link";
                                 case Stand::kDevice:
                                     return "Device";
                                 case Stand::kHuge:
                                     return "Huge";
                             }
                             return "";
                         });

}  // namespace
