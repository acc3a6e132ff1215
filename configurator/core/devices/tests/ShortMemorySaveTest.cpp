// Saves of the object store and of the settings that memory runs out for, on the thread that
// saves: each is told as a failed save with the reason "недостаточно памяти", the file stays byte
// for byte as it was with no temporary file beside it, the change acts in memory, and the next
// save with memory back writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "MemorySqueeze.h"
#include "devices/SettingsSaving.h"

namespace {

using devicetest::HelperFixture;
using CallKind = CUserInterfaceRecorder::CallKind;

// Room enough to tell a failure, far too little for the text of a file below.
constexpr size_t kRoom = size_t{64} << 10;
const std::string kLargeValue(size_t{4} << 20, 'x');

class ShortMemorySaveTest : public HelperFixture {
protected:
    void SetUp() override {
        HelperFixture::SetUp();
        // A listitem of a type no plug-in has, with a large value: every save of the store
        // prints it.
        WriteData(CDeviceHelper::kStoreFileName, devicetest::StoreText(devicetest::ListItemText(
                                                     90, "EXT.NONE.01", {{"300", kLargeValue}})));
        Start();
        transmitter_ = Add("SPI.TEST.01", 100, -1);
        panel_ = Add("PKP.TEST.01", 21, 100, 5, 1);
        ASSERT_TRUE(transmitter_ != nullptr && panel_ != nullptr);
        panelId_ = panel_->GetObjectId();
        ui_.ClearCalls();
    }

    std::string IniPath() const { return DataFile(CDeviceHelper::kIniFileName); }
    // The files "<name>.*" beside a file of the data folder.
    std::vector<std::string> FilesBeside(const std::string& name) const {
        std::vector<std::string> files;
        EXPECT_TRUE(FindFiles(DataFolder(), name + ".*", files, false));
        return files;
    }
    // The stored value of a var of an object's listitem in devices.xml.
    std::string StoredVar(int32_t objectId, const std::string& name) const {
        CXmlHelper store;
        EXPECT_EQ(store.LoadXmlFile(StorePath()), XmlLoadResult::kLoaded);
        std::string value = "<none>";
        for (TiXmlElement* item = store.GetList()->FirstChildElement("listitem"); item != nullptr;
             item = item->NextSiblingElement("listitem")) {
            int id = 0;
            if (GetXmlItemId(item, id) && id == objectId && !ReadXmlVar(item, name, value)) {
                value = "<no var>";
            }
        }
        return value;
    }

    CDeviceObject* transmitter_ = nullptr;
    CDeviceObject* panel_ = nullptr;
    int32_t panelId_ = -1;
};

TEST_F(ShortMemorySaveTest, ASaveIsToldTheFileKeptAndTheChangeActs) {
    if (!testsupport::kCanSqueezeMemory) {
        GTEST_SKIP() << testsupport::kNoSqueezeReason;
    }
    struct Case {
        const char* what;
        const char* file;
        // Made with memory enough, before the save.
        std::function<void()> prepare;
        // The save with little memory left.
        std::function<void()> save;
        // With memory back: the change acts, and the next save writes it.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a parameter edited on a page", CDeviceHelper::kStoreFileName,
         [this] { ASSERT_TRUE(panel_->ImportParameters("257=9\r\n")); },
         [this] {
             const int32_t input[2] = {panel_->GetObjectId(), -1};
             EXPECT_EQ(CDeviceHelper::HostCallback(helper_.get(), "PKP.TEST.01", 1, input,
                                                   sizeof input, nullptr, 0, nullptr),
                       1);
         },
         [this] {
             EXPECT_EQ(Parameter(panel_, 257), "9");
             ASSERT_TRUE(helper_->SaveObject(transmitter_));
             EXPECT_EQ(StoredVar(panel_->GetObjectId(), "257"), "9");
         }},
        {"a renamed object", CDeviceHelper::kStoreFileName,
         [this] { transmitter_->SetName("Склад"); },
         [this] { EXPECT_FALSE(helper_->SaveObject(transmitter_)); },
         [this] {
             ASSERT_TRUE(helper_->SaveObject(panel_));
             EXPECT_EQ(StoredVar(transmitter_->GetObjectId(), "Name"), "Склад");
         }},
        {"a removed object", CDeviceHelper::kStoreFileName, [] {},
         [this] { helper_->RemoveObject(panel_); },
         [this] {
             EXPECT_EQ(helper_->GetObjects(), std::vector<CDeviceObject*>{transmitter_});
             EXPECT_EQ(helper_->FindListItem(panelId_, false, nullptr), nullptr);
             ASSERT_TRUE(helper_->SaveObject(transmitter_));
             EXPECT_EQ(StoredVar(panelId_, "Name"), "<none>") << "its listitem is gone";
         }},
        {"the settings", CDeviceHelper::kIniFileName,
         [this] { ASSERT_TRUE(helper_->GetConfig().SetValue("Main", "Note", kLargeValue)); },
         [this] { EXPECT_FALSE(SaveSettingsOrReport(helper_->GetConfig(), ui_)); },
         [this] {
             ASSERT_TRUE(SaveSettingsOrReport(helper_->GetConfig(), ui_));
             std::string text;
             ASSERT_TRUE(ReadWholeFile(IniPath(), text));
             EXPECT_NE(text.find(kLargeValue), std::string::npos);
         }},
    };
    ASSERT_TRUE(SaveSettingsOrReport(helper_->GetConfig(), ui_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        const std::string path = DataFile(c.file);
        std::string before;
        ASSERT_TRUE(ReadWholeFile(path, before));
        ui_.ClearCalls();
        {
            testsupport::CMemorySqueeze squeeze(kRoom);
            c.save();
        }
        const auto failures = ui_.GetCalls(CallKind::kSaveFailure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].caption, path);
        EXPECT_EQ(failures[0].text, "недостаточно памяти");
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_TRUE(after == before) << "the file stays as it was";
        EXPECT_TRUE(FilesBeside(c.file).empty()) << "no temporary file stays";
        ASSERT_NO_FATAL_FAILURE(c.check());
    }
}

}  // namespace
