// Templates (*.dvt) and the tab help texts of IrvakConfigurator.xml.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "FileConditions.h"
#include "ScopedLogFolder.h"
#include "base/Cp1251.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;
using CallKind = CUserInterfaceRecorder::CallKind;

class TemplateTest : public HelperFixture {
protected:
    // The base SetUp runs first and Start follows it, so the device exists before each test. Every
    // identity value set here is one that ApplyingChangesParametersAndKeepsEveryIdentityVar later
    // expects to survive a template.
    void SetUp() override {
        THelperFixture::SetUp();
        Start();
        // ApplyingChangesParametersAndKeepsEveryIdentityVar reads these values back: device ID
        // 100, PID -1, address 3 and partition 2. The device starts with parameter 257 at "3", 258
        // at "60" and 259 at "1".
        object_ = Add("SPI.TEST.01", 100, -1, 3, 2);
        object_->SetName("Склад");
        object_->SetConfigValue("PhoneNumber", "+79990001122");
        object_->SetConfigValue("Password", "4242");
        // The resulting flags value is 1, as GetDeviceFlags shows after a template is applied.
        object_->ModifyDeviceFlags(1, 0);
        object_->SetVersion(7);
    }

    // The name gets the ".dvt" suffix and is resolved in the data folder. The tests read the same
    // file back from temp_ as "data/<name>.dvt".
    std::string TemplatePath(const std::string& name) const { return DataFile(name + ".dvt"); }

    // Set in every SetUp; the device that the tests save, apply to and check.
    CDeviceObject* object_ = nullptr;
};

// A second save of the same type rewrites its existing entry instead of adding one. A save of
// another type appends a new entry.
TEST_F(TemplateTest, SavingTwiceUpdatesTheOneListItemOfTheType) {
    const std::string path = TemplatePath("Основной");
    ASSERT_TRUE(helper_->SaveTemplate(object_, path));
    // This changes only 258, so the second save differs from the first by that one value.
    ASSERT_TRUE(object_->ImportParameters("258=15\r\n"));
    ASSERT_TRUE(helper_->SaveTemplate(object_, path));
    // The stored entry keeps ID 0 and only the numbered parameters. It has none of the name, phone
    // number or password set in SetUp, and 258 holds the imported 15.
    const std::string expected =
        StoreText(ListItemText(0, "SPI.TEST.01", {{"257", "3"}, {"258", "15"}, {"259", "1"}}));
    EXPECT_EQ(temp_.Read("data/Основной.dvt"), expected);

    // Another type adds a second entry; both types are listed.
    CDeviceObject* panel = Add("PKP.TEST.01", 5, 100);
    ASSERT_TRUE(helper_->SaveTemplate(panel, path));
    std::vector<std::string> types;
    ASSERT_TRUE(helper_->ListTemplateTypes(path, types));
    // The types come back in file order: the entry saved first stays first.
    EXPECT_EQ(types, (std::vector<std::string>{"SPI.TEST.01", "PKP.TEST.01"}));
}

// The template lists another type first, so the entry is picked by its Type. Its identity vars
// (name, IDs, address, partition, flags, version, phone and password) are all ignored.
TEST_F(TemplateTest, ApplyingChangesParametersAndKeepsEveryIdentityVar) {
    const std::string path = TemplatePath("Чужой");
    WriteData("Чужой.dvt", StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}}) +
                                     ListItemText(0, "SPI.TEST.01",
                                                  {{"Name", "Другое"},
                                                   {"DeviceID", "999"},
                                                   {"PID", "5"},
                                                   {"Address", "9"},
                                                   {"Partition", "9"},
                                                   {"DeviceFlags", "0"},
                                                   {"Version", "1"},
                                                   {"PhoneNumber", "0"},
                                                   {"Password", "0"},
                                                   {"257", "5"},
                                                   {"259", "0"}})));
    // Parameters named in the entry are applied: 257 becomes "5" and 259 becomes "0".
    ASSERT_TRUE(helper_->ApplyTemplate(object_, path));
    EXPECT_EQ(Parameter(object_, 257), "5");
    // 258 is absent from the entry, so it keeps its own "60" rather than being cleared.
    EXPECT_EQ(Parameter(object_, 258), "60");
    EXPECT_EQ(Parameter(object_, 259), "0");
    EXPECT_EQ(object_->GetName(), "Склад");
    EXPECT_EQ(object_->GetDeviceID(), 100);
    EXPECT_EQ(object_->GetPID(), -1);
    EXPECT_EQ(object_->GetAddress(), 3);
    EXPECT_EQ(object_->GetPartition(), 2);
    EXPECT_EQ(object_->GetDeviceFlags(), 1);
    EXPECT_EQ(object_->GetVersion(), 7);
    EXPECT_EQ(object_->GetPhoneNumber(), "+79990001122");
    EXPECT_EQ(object_->GetPassword(), "4242");
}

// Four ways to fail: only another type, an unterminated list, a root that is not a list, and no
// file at all.
TEST_F(TemplateTest, TemplateWithoutTheTypeOrUnreadableIsRefused) {
    WriteData("panel.dvt", StoreText(ListItemText(0, "PKP.TEST.01", {{"257", "9"}})));
    WriteData("broken.dvt", "<list><listitem ID=\"0\" Type=\"SPI.TEST.01\">");
    WriteData("nolist.dvt", "<devices/>");
    for (const char* name : {"panel", "broken", "nolist", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(helper_->ApplyTemplate(object_, TemplatePath(name)));
    }
    // A refused apply leaves parameters untouched, so 257 still holds the "3" from SetUp.
    EXPECT_EQ(Parameter(object_, 257), "3");
    std::vector<std::string> types;
    EXPECT_TRUE(helper_->ListTemplateTypes(TemplatePath("panel"), types));
    EXPECT_EQ(types, std::vector<std::string>{"PKP.TEST.01"});
    EXPECT_FALSE(helper_->ListTemplateTypes(TemplatePath("broken"), types));
    EXPECT_FALSE(helper_->ListTemplateTypes(TemplatePath("nolist"), types));
    EXPECT_FALSE(helper_->ListTemplateTypes(TemplatePath("missing"), types));
    // A failing ListTemplateTypes leaves the vector as the last successful call filled it, with
    // one type.
    EXPECT_EQ(types.size(), 1u);
    // Nothing was renamed or rewritten by reading.
    EXPECT_EQ(temp_.Read("data/broken.dvt"), "<list><listitem ID=\"0\" Type=\"SPI.TEST.01\">");
}

// Unparsable XML is renamed aside with the suffix ".unreadable-" plus something further. A new
// template then takes its place and the user gets one message. A parsable file whose root is not a
// list is refused and left as it is.
TEST_F(TemplateTest, SavingOverAnUnreadableTemplateKeepsItAside) {
    const std::string broken = "<list><listitem";
    WriteData("old.dvt", broken);
    ASSERT_TRUE(helper_->SaveTemplate(object_, TemplatePath("old")));
    std::vector<std::string> types;
    EXPECT_TRUE(helper_->ListTemplateTypes(TemplatePath("old"), types));
    std::vector<std::string> aside;
    // The wildcard matches whatever follows the fixed suffix. Exactly one file is expected, with
    // the broken bytes intact.
    FindFiles(DataFolder(), "old.dvt.unreadable-*", aside, true);
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(aside[0], kept));
    EXPECT_EQ(kept, broken);
    EXPECT_EQ(ui_.GetCalls(CallKind::kMessage).size(), 1u);
    // A parsable file without a list is left alone.
    WriteData("nolist.dvt", "<devices/>");
    EXPECT_FALSE(helper_->SaveTemplate(object_, TemplatePath("nolist")));
    EXPECT_EQ(temp_.Read("data/nolist.dvt"), "<devices/>");
}

// A template that is no text the program reads is refused as one that cannot be read: neither
// applied nor saved over, the reason told, the file kept where it is.
TEST_F(TemplateTest, ATemplateThatIsNotTextIsRefusedAndKept) {
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"UTF-16", std::string("\xFF\xFE<\0l\0i\0s\0t\0/\0>\0", 16),
         "файл в кодировке UTF-16, она не поддерживается"},
        {"zero byte", "<list>\n  <listitem" + std::string(1, '\0') + "/>\n</list>\n",
         "в тексте нулевой байт (строка 2, позиция 12)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The calls are cleared per case, so the empty-message check covers only this case.
        ui_.ClearCalls();
        WriteData("old.dvt", c.bytes);
        std::string reason;
        // Unlike an unparsable file, these are refused by both calls. The reason goes only to the
        // out parameter: no message is shown and no copy is set aside.
        EXPECT_FALSE(helper_->ApplyTemplate(object_, TemplatePath("old"), &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(helper_->SaveTemplate(object_, TemplatePath("old"), &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(ui_.GetCalls(CallKind::kMessage).empty());
        EXPECT_EQ(temp_.Read("data/old.dvt"), c.bytes);
        std::vector<std::string> aside;
        FindFiles(DataFolder(), "old.dvt.unreadable-*", aside, true);
        EXPECT_TRUE(aside.empty());
    }
}

// A template that cannot be written tells why, whatever kept it from being written: a full disk,
// a folder, a device, a file far too large, a missing folder or a file without a list. The
// reason goes to the connector's log as well.
class TemplateSaveFailureTest : public TemplateTest {
protected:
    // The full disk must be made before the base SetUp starts anything. If it cannot be made,
    // GTEST_SKIP ends SetUp with the reason and the test body is skipped.
    void SetUp() override {
        // Before any thread starts: a process enters a mount namespace of its own only alone.
        std::string why;
        disk_ = testsupport::MakeFullDisk(fullFolder_, why);
        if (disk_ == nullptr) {
            GTEST_SKIP() << why;
        }
        TemplateTest::SetUp();
    }
    // Releasing disk_ undoes the full disk made in SetUp.
    void TearDown() override { disk_.reset(); }

    // This sends the connector's log into temp_, where TheReasonIsTold reads CConnector::kLogName.
    // It is built before SetUp, after the base fixture's temp_.
    ScopedLogFolder logs_{temp_.Path()};
    const std::string fullFolder_ = temp_.File("full");
    std::unique_ptr<testsupport::FullDisk> disk_;
};

TEST_F(TemplateSaveFailureTest, TheReasonIsTold) {
    // The C locale makes the errno text in the log the English "No space left on device" that the
    // check searches for.
    std::setlocale(LC_ALL, "C");
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    // The template path becomes a link to a watched device. Saving must refuse it without opening
    // it, which WasOpened confirms afterwards.
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), TemplatePath("Порт")));
    ASSERT_EQ(::mkdir(TemplatePath("Папка").c_str(), 0700), 0);
    // 64 << 30 is 68,719,476,736 bytes. This is a sparse file, so it takes no real space, yet its
    // size is refused as too large.
    ASSERT_TRUE(testsupport::MakeSparseFile(TemplatePath("Огромный"), 64ULL << 30));
    WriteData("Без списка.dvt", "<devices/>");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {JoinPath(fullFolder_, "Полный.dvt"), "нет места на диске"},
        {TemplatePath("Папка"), "это папка"},
        {TemplatePath("Порт"), "это не обычный файл"},
        {TemplatePath("Огромный"), "файл слишком велик"},
        {DataFile("нет/такой.dvt"),
         "не удалось создать временный файл рядом с ним: нет такого файла или папки"},
        {TemplatePath("Без списка"), "в файле нет списка устройств"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_FALSE(helper_->SaveTemplate(object_, c.path, &reason));
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_FALSE(device.WasOpened());
    // Besides the Russian reason, the full-disk case leaves the path, the errno text and errno 28
    // in the log.
    EXPECT_NE(temp_.Read(CConnector::kLogName)
                  .find("Cannot save " + JoinPath(fullFolder_, "Полный.dvt") +
                        ": No space left on device (errno 28)"),
              std::string::npos);
    std::vector<std::string> left;
    // The "*.dvt*" pattern also catches files named after the template with a further suffix. None
    // may remain on the full disk.
    ASSERT_TRUE(FindFiles(fullFolder_, "*.dvt*", left, false));
    EXPECT_TRUE(left.empty()) << "no part of the template is left on the full disk";
}

// With the connector's log in the test's folder.
class TemplateLogTest : public TemplateTest {
protected:
    // The count is of occurrences, not lines. Each search resumes one character past the last hit,
    // so overlapping occurrences count too. For example, "aa" in "aaa" counts 2.
    size_t CountLogLines(const std::string& text) const {
        const std::string log = temp_.Read(CConnector::kLogName);
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    ScopedLogFolder logs_{temp_.Path()};
};

// Every read of a template or of the tab texts that does not parse leaves the parser's own text
// in the connector's log; the user, told only when a template is saved over, reads Russian.
TEST_F(TemplateLogTest, ParserTextsOfBrokenTemplatesAndTabTextsAreLogged) {
    // The C locale keeps the logged parser texts in their English form.
    std::setlocale(LC_ALL, "C");
    WriteData("old.dvt", "<list><listitem");
    WriteData(CDeviceHelper::kTabTextFileName, "<Devices><SPI.TEST.01>");
    std::vector<std::string> types;
    EXPECT_FALSE(helper_->ListTemplateTypes(TemplatePath("old"), types));
    EXPECT_FALSE(helper_->ApplyTemplate(object_, TemplatePath("old")));
    // A tab text file that fails to parse falls back to the "type/caption" text.
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "SPI.TEST.01/Оповещение");
    ASSERT_TRUE(helper_->SaveTemplate(object_, TemplatePath("old")));

    const auto messages = ui_.GetCalls(CallKind::kMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.find("Не удалось прочитать файл \"" + TemplatePath("old") +
                                    "\": не удалось прочитать имя элемента (строка 1, позиция 8)."
                                    "\nФайл сохранён под именем"),
              0u)
        << messages[0].text;
    // Three of the calls read the template (listing, applying and saving), and each logs the
    // parser's text once.
    EXPECT_EQ(CountLogLines("Cannot load " + TemplatePath("old") +
                            ": Failed to read Element name (TinyXML error 4, line 1, column 8)"),
              3u);
    EXPECT_EQ(CountLogLines("Cannot load " + DataFile(CDeviceHelper::kTabTextFileName) +
                            ": Error reading Element value. (TinyXML error 5, line 0, column 0)"),
              1u);
}

// This fixture adds no device; each test starts the helper itself or replaces it.
class TabTextTest : public HelperFixture {};

TEST_F(TabTextTest, HelpTextsComeFromTheFileOrFallBackToTypeAndCaption) {
    Start();
    // No file yet.
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "SPI.TEST.01/Оповещение");
    // The first Tab named "Оповещение" is empty, and the expected text comes from the second one.
    // The escaped "<br>" in the text becomes "\r\n".
    WriteData(CDeviceHelper::kTabTextFileName,
              "<Devices>\n"
              "  <SPI.TEST.01>\n"
              "    <Tab name=\"Оповещение\"/>\n"
              "    <Tab name=\"Оповещение\">Каналы связи&lt;br&gt;и период теста</Tab>\n"
              "    <Tab name=\"Дополнительно\">Питание</Tab>\n"
              "  </SPI.TEST.01>\n"
              "</Devices>\n");
    struct Case {
        const char* typeId;
        const char* caption;
        const char* expected;
    };
    // An unknown caption and an unknown type both fall back to "type/caption".
    const Case cases[] = {
        {"SPI.TEST.01", "Оповещение", "Каналы связи\r\nи период теста"},
        {"SPI.TEST.01", "Дополнительно", "Питание"},
        {"SPI.TEST.01", "Нет такой", "SPI.TEST.01/Нет такой"},
        {"PKP.TEST.01", "Оповещение", "PKP.TEST.01/Оповещение"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper_->GetTabText(c.typeId, c.caption), c.expected) << c.caption;
    }
    // A windows-1251 file is read into UTF-8.
    WriteData(CDeviceHelper::kTabTextFileName,
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Devices><SPI.TEST.01>"
              "<Tab name=\"" +
                  Utf8ToCp1251("Оповещение") + "\">" + Utf8ToCp1251("Один&lt;br&gt;Два") +
                  "</Tab></SPI.TEST.01></Devices>");
    // The windows-1251 bytes of the caption still match the UTF-8 caption asked for, and "<br>"
    // again becomes "\r\n".
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "Один\r\nДва");
    // A named pipe in its place is not waited on: the fallback.
    std::remove(DataFile(CDeviceHelper::kTabTextFileName).c_str());
    testsupport::NamedPipe pipe(DataFile(CDeviceHelper::kTabTextFileName));
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "SPI.TEST.01/Оповещение");
    // A pipe in place of the file gives the fallback at once, without blocking on a reader.
    EXPECT_FALSE(pipe.WasWaitedOn());
}

// The file that comes with the program answers when the data folder has none; a file of the
// data folder, even one that cannot be read, is the only one asked.
TEST_F(TabTextTest, TheProgramsCopyAnswersWhenTheDataFolderHasNone) {
    const std::string programFolder = temp_.File("program");
    ASSERT_TRUE(MakeFolders(programFolder));
    ASSERT_TRUE(WriteFileAtomically(JoinPath(programFolder, CDeviceHelper::kTabTextFileName),
                                    "<Devices><SPI.TEST.01><Tab name=\"Оповещение\">Из программы"
                                    "</Tab></SPI.TEST.01></Devices>"));
    // This replaces the started helper with one given a data folder, the plugin folder and an
    // explicit program folder.
    helper_ = std::make_unique<CDeviceHelper>(
        ui_, CDeviceHelper::Folders{DataFolder(), IRVAK_TEST_PLUGIN_DIR, programFolder});
    EXPECT_EQ(helper_->GetProgramFolder(), programFolder);
    // The data folder has no tab text file yet, so the program folder's copy answers. A caption it
    // lacks falls back.
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "Из программы");
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Дополнительно"), "SPI.TEST.01/Дополнительно");

    WriteData(CDeviceHelper::kTabTextFileName,
              "<Devices><SPI.TEST.01><Tab name=\"Оповещение\">Из папки данных</Tab>"
              "</SPI.TEST.01></Devices>");
    // Once the data folder has its own file, that file answers instead of the program's copy.
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "Из папки данных");

    WriteData(CDeviceHelper::kTabTextFileName, "<Devices><SPI.TEST.01>");
    // The data folder's file no longer parses. The result is the fallback, not the program's "Из
    // программы".
    EXPECT_EQ(helper_->GetTabText("SPI.TEST.01", "Оповещение"), "SPI.TEST.01/Оповещение");
}

// The helper built by Start, given no program folder, reports the folder of the running
// executable.
TEST_F(TabTextTest, WithoutAProgramFolderTheProgramsOwnFolderIsAsked) {
    Start();
    EXPECT_EQ(helper_->GetProgramFolder(), GetExecutableFolder());
}

}  // namespace
