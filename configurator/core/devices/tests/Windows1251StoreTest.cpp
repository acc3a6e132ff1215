// A store whose declaration names windows-1251, as the stores of other installations do, keeps
// every character the user typed: one that windows-1251 lacks is written as a character
// reference, and a fresh process reads it back; the file stays windows-1251.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RealStore.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Cp1251.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

constexpr int kChildLimitMs = 60000;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>";

TEST(Windows1251StoreTest, TextsItLacksSurviveASaveAndAFreshStart) {
    testsupport::TempFolder folder;
    // A transmitter and its partition, as the program writes them, in windows-1251.
    ASSERT_TRUE(testsupport::WriteRealStore(folder.Path(), IRVAK_PLUGIN_DIR, {1, 0}));
    std::string text = folder.Read(CDeviceHelper::kStoreFileName);
    text.replace(0, text.find('\n'), kDeclaration);
    folder.Write(CDeviceHelper::kStoreFileName, Utf8ToCp1251(text));

    const std::string key = "6E000000000A1B01";
    const struct {
        int id;
        std::string name;
        std::string owners;  // the partition's key entries 513 and 514
    } typed[] = {
        {1, "Әлия 中文 🙂", ""},
        {2, "Раздел «Север»", "513=" + key + ";中文 Z\r\n514=;Нұрлан 🙂\r\n"},
    };
    {
        ScopedLogFolder logs(folder.Path());
        CHeadlessDeviceUserInterface ui;
        CDeviceHelper helper(ui, {folder.Path(), IRVAK_PLUGIN_DIR});
        ASSERT_TRUE(helper.LoadStore());
        for (const auto& t : typed) {
            CDeviceObject* object = helper.FindObject(t.id);
            ASSERT_NE(object, nullptr);
            object->SetName(t.name);
            ASSERT_TRUE(t.owners.empty() || object->ImportParameters(t.owners));
            ASSERT_TRUE(helper.SaveObject(object));
        }
    }
    const std::string saved = folder.Read(CDeviceHelper::kStoreFileName);
    EXPECT_TRUE(saved.starts_with(kDeclaration));
    EXPECT_NE(saved.find(">&#x4D8;" + Utf8ToCp1251("лия ") + "&#x4E2D;&#x6587; &#x1F642;<"),
              std::string::npos);
    EXPECT_NE(saved.find(">" + Utf8ToCp1251("Раздел «Север»") + "<"), std::string::npos);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '?'), 2) << "none but the declaration's";
    EXPECT_FALSE(FitsCp1251(saved)) << "the file is windows-1251, not UTF-8";

    const std::string output = folder.File("objects.txt");
    ASSERT_TRUE(testsupport::RunChild({IRVAK_LOAD_STORE, folder.Path(), output, "513", "514"},
                                      kChildLimitMs));
    const std::string read = folder.Read("objects.txt");
    EXPECT_TRUE(read.starts_with("messages 0\n")) << read;
    EXPECT_NE(read.find("\n1|SPI.Irvak.R6|Әлия 中文 🙂|"), std::string::npos) << read;
    EXPECT_NE(read.find("\n2|PAR.Irvak.R6|Раздел «Север»|"), std::string::npos) << read;
    EXPECT_NE(read.find("\n513=" + key + ";中文 Z\n514=;Нұрлан 🙂\n"), std::string::npos)
        << read;
}

}  // namespace
