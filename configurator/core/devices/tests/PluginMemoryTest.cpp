// A plug-in that runs out of memory while objects are made: at load the whole store is refused,
// as when the program itself runs out; a new object is not made, and nothing of it stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "base/TextHelpers.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;
using CallKind = CUserInterfaceRecorder::CallKind;

constexpr const char* kNoMemoryType = "EXT.BROKEN.MEMORY";

class PluginMemoryTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        // The test plug-ins and the one whose objects run out of memory on demand.
        ASSERT_NO_FATAL_FAILURE(
            devicetest::MakePluginFolder(PluginFolder(), IRVAK_BROKEN_PLUGIN_DIR, kNoMemoryType));
        setenv("IRVAK_TEST_PLUGIN_TRACE", temp_.File("trace.txt").c_str(), 1);
    }
    void TearDown() override { unsetenv("IRVAK_TEST_PLUGIN_TRACE"); }

    std::string PluginFolder() const { return temp_.File("plugins"); }

    // Plug-in objects of the type made and not yet destroyed.
    long LivePluginObjects(const std::string& typeId) const {
        std::vector<std::string> lines;
        SplitBySeparator(temp_.Read("trace.txt").c_str(), lines, '\n');
        return std::count(lines.begin(), lines.end(), "create " + typeId) -
               std::count(lines.begin(), lines.end(), "destroy " + typeId);
    }

    // A store of a transmitter, a listitem of the broken type whose PhoneNumber var holds
    // `phone`, and a panel.
    static std::string Store(const std::string& phone) {
        return StoreText(
            ListItemText(1, "SPI.TEST.01", {{"Name", "СПИ"}, {"DeviceID", "100"}, {"PID", "-1"}}) +
            ListItemText(2, kNoMemoryType, {{"DeviceID", "-1"}, {"PID", "100"}}) +
            ListItemText(3, kNoMemoryType, {{"PID", "100"}, {"PhoneNumber", phone}}) +
            ListItemText(4, "PKP.TEST.01", {{"DeviceID", "-1"}, {"PID", "100"}, {"257", "5"}}));
    }

    std::vector<int32_t> ObjectIds() const {
        std::vector<int32_t> ids;
        for (CDeviceObject* object : helper_->GetObjects()) {
            ids.push_back(object->GetObjectId());
        }
        return ids;
    }
};

TEST_F(PluginMemoryTest, AListItemThePlugInHasNoMemoryForRefusesTheWholeStore) {
    const std::string bytes = Store("no-memory");
    WriteData(CDeviceHelper::kStoreFileName, bytes);
    Start(PluginFolder());

    EXPECT_TRUE(helper_->GetObjects().empty()) << "every object made before it goes too";
    EXPECT_EQ(LivePluginObjects(kNoMemoryType), 0);
    EXPECT_EQ(LivePluginObjects("SPI.TEST.01"), 0);
    const auto messages = ui_.GetCalls(CallKind::kMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Не удалось прочитать файл \"" + StorePath() +
                                    "\": недостаточно памяти.\nОн не будет перезаписан.");
    EXPECT_EQ(ReadStore(), bytes);
    // The program goes on with an empty store that never replaces the file.
    ASSERT_NE(helper_->CreateObject(-1, "SPI.TEST.01", nullptr), nullptr);
    EXPECT_FALSE(ui_.GetCalls(CallKind::kSaveFailure).empty()) << "the save is refused";
    EXPECT_EQ(ReadStore(), bytes);
}

TEST_F(PluginMemoryTest, APlainRefusalOfTheSamePlugInSkipsOnlyItsListItem) {
    WriteData(CDeviceHelper::kStoreFileName, Store("refuse"));
    Start(PluginFolder());

    EXPECT_EQ(ObjectIds(), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(LivePluginObjects(kNoMemoryType), 1);
    EXPECT_TRUE(ui_.GetCalls(CallKind::kMessage).empty());
    ASSERT_TRUE(helper_->SaveObject(helper_->FindObject(4)));
    EXPECT_NE(ReadStore().find("<var name=\"PhoneNumber\">refuse</var>"), std::string::npos)
        << "the skipped listitem stays in the file";
}

TEST_F(PluginMemoryTest, ANewObjectThePlugInHasNoMemoryForLeavesNothingBehind) {
    Start(PluginFolder());
    CDeviceObject* first = helper_->CreateObject(-1, kNoMemoryType, nullptr);
    ASSERT_NE(first, nullptr);
    const std::string stored = ReadStore();
    struct Case {
        const char* what;
        const char* key;  // "NextObject": the construction; a setting: a creation request
        const char* value;
        bool made;
        bool thrown;
    } cases[] = {{"construction refused", "NextObject", "refuse", false, false},
                 {"no memory to construct", "NextObject", "no-memory", false, true},
                 {"no memory for the password", "DefaultPassword", "no-memory", false, true},
                 {"password refused, as before", "DefaultPassword", "refuse", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.key) == "NextObject") {
            ASSERT_TRUE(first->SetConfigValue(c.key, c.value));
        } else {
            ASSERT_TRUE(helper_->GetConfig().SetValue(CDeviceHelper::kMainSection, c.key, c.value));
        }
        CDeviceObject* made = nullptr;
        bool thrown = false;
        try {
            made = helper_->CreateObject(-1, kNoMemoryType, nullptr);
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        helper_->GetConfig().SetValue(CDeviceHelper::kMainSection, "DefaultPassword", "85207");
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(made != nullptr, c.made);
        if (made != nullptr) {
            helper_->RemoveObject(made);
        }
        EXPECT_EQ(ObjectIds(), std::vector<int32_t>{first->GetObjectId()});
        EXPECT_EQ(LivePluginObjects(kNoMemoryType), 1) << "the plug-in object is deleted";
        EXPECT_EQ(helper_->FindListItem(first->GetObjectId() + 1, false, nullptr), nullptr);
        EXPECT_EQ(ReadStore(), stored);
    }
    EXPECT_NE(helper_->CreateObject(-1, kNoMemoryType, nullptr), nullptr);
}

// A save whose plug-in runs out of memory while it tells the object's values fails as a save
// that memory runs out for: told with the reason (a job's save as its line, with no box), the
// file stays byte for byte as it was, the change acts in memory, and the next save writes it.
TEST_F(PluginMemoryTest, ASaveWhosePlugInHasNoMemoryToTellTheValuesIsTold) {
    const std::string templatePath = DataFile("module.dvt");
    const std::string noMemory = "недостаточно памяти";
    struct Case {
        const char* what;
        const char* file;
        // The save; `told` gets the reason or line it tells, besides a box.
        std::function<bool(CDeviceObject* object, std::string& told)> save;
        std::string told;  // what the save tells besides a box; a box alone when empty
    };
    const Case cases[] = {
        {"a page's change", CDeviceHelper::kStoreFileName,
         [this](CDeviceObject* object, std::string&) { return helper_->SaveObject(object); }, ""},
        {"a job's save", CDeviceHelper::kStoreFileName,
         [this](CDeviceObject* object, std::string& told) {
             return helper_->SaveObject(object, &told);
         },
         "Не удалось сохранить файл \"" + StorePath() + "\": " + noMemory},
        {"a template", "module.dvt",
         [this, templatePath](CDeviceObject* object, std::string& told) {
             return helper_->SaveTemplate(object, templatePath, &told);
         },
         noMemory},
    };
    Start(PluginFolder());
    CDeviceObject* object = helper_->CreateObject(-1, kNoMemoryType, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(helper_->SaveTemplate(object, templatePath));
    int value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = DataFile(c.file);
        const std::string changed = std::to_string(++value);
        ASSERT_TRUE(object->ImportParameters("257=" + changed + "\r\n"));
        std::string before;
        ASSERT_TRUE(ReadWholeFile(path, before));
        ui_.ClearCalls();
        // Its next export of every parameter runs out of memory inside the plug-in.
        ASSERT_TRUE(object->SetConfigValue("Fault", "no-memory@export"));

        std::string told;
        EXPECT_FALSE(c.save(object, told));
        EXPECT_EQ(told, c.told);
        const auto boxes = ui_.GetCalls(CallKind::kSaveFailure);
        if (c.told.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, path);
            EXPECT_EQ(boxes[0].text, noMemory);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_TRUE(after == before) << "the file stays as it was";
        std::vector<std::string> beside;
        ASSERT_TRUE(FindFiles(DataFolder(), std::string(c.file) + ".*", beside, false));
        EXPECT_TRUE(beside.empty()) << "no temporary file stays";
        EXPECT_EQ(Parameter(object, 257), changed) << "the change acts";

        // With the plug-in's memory back, the same save writes the change.
        told.clear();
        EXPECT_TRUE(c.save(object, told));
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_NE(after.find("<var name=\"257\">" + changed + "</var>"), std::string::npos);
    }
}

}  // namespace
