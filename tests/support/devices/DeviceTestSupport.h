#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FileConditions.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace devicetest {

// Makes `folder` a plug-in folder of links to the good test plug-ins and to one broken plug-in
// of `brokenFolder`, named by its type id.
inline void MakePluginFolder(const std::string& folder, const std::string& brokenFolder,
                             const std::string& brokenTypeId) {
    ASSERT_TRUE(MakeFolders(folder));
    std::vector<std::string> names;
    FindFiles(IRVAK_TEST_PLUGIN_DIR, "*.so", names, false);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        ASSERT_TRUE(
            testsupport::MakeLink(JoinPath(IRVAK_TEST_PLUGIN_DIR, name), JoinPath(folder, name)));
    }
    const std::string broken = brokenTypeId + ".so";
    ASSERT_TRUE(testsupport::MakeLink(JoinPath(brokenFolder, broken), JoinPath(folder, broken)));
}

// A device helper on the test plug-ins whose data folder is a fresh temporary folder, with a
// headless user interface of the given kind.
template <class UserInterface>
class THelperFixture : public ::testing::Test {
protected:
    // The data folder lies inside the temporary folder, so that a test may take it away.
    std::string DataFolder() const { return temp_.File("data"); }
    std::string DataFile(const std::string& name) const { return JoinPath(DataFolder(), name); }
    std::string StorePath() const { return DataFile(CDeviceHelper::kStoreFileName); }
    std::string ReadStore() const {
        std::string text;
        ReadWholeFile(StorePath(), text);
        return text;
    }
    void WriteData(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(WriteFileAtomically(DataFile(name), bytes));
    }

    void SetUp() override { ASSERT_TRUE(MakeFolders(DataFolder())); }

    // A new helper (the old one first goes), with its store loaded.
    void Start(std::string pluginFolder = IRVAK_TEST_PLUGIN_DIR) {
        helper_.reset();
        helper_ = std::make_unique<CDeviceHelper>(
            ui_, CDeviceHelper::Folders{DataFolder(), std::move(pluginFolder)});
        ASSERT_TRUE(helper_->LoadStore());
    }

    // A new object of a type with its identity keys set and saved.
    CDeviceObject* Add(const std::string& typeId, int32_t deviceId, int32_t pid,
                       int32_t address = -1, int32_t partition = -1) {
        CDeviceObject* object = helper_->CreateObject(-1, typeId, nullptr);
        EXPECT_NE(object, nullptr) << typeId;
        if (object == nullptr) {
            return nullptr;
        }
        object->ImportConfig("DeviceID=" + std::to_string(deviceId) + "\r\nPID=" +
                             std::to_string(pid) + "\r\nAddress=" + std::to_string(address) +
                             "\r\nPartition=" + std::to_string(partition) + "\r\n");
        EXPECT_TRUE(helper_->SaveObject(object));
        return object;
    }

    static std::string Parameter(CDeviceObject* object, int32_t id) {
        std::string value;
        EXPECT_TRUE(object->GetParameterValue(id, value)) << id;
        return value;
    }

    testsupport::TempFolder temp_;
    UserInterface ui_;
    std::unique_ptr<CDeviceHelper> helper_;
};

using HelperFixture = THelperFixture<CHeadlessDeviceUserInterface>;

// One listitem in the layout TinyXML prints: the identity vars and the given parameter lines.
inline std::string ListItemText(int id, const std::string& type,
                                const std::vector<std::pair<std::string, std::string>>& vars) {
    std::string text = "    <listitem ID=\"" + std::to_string(id) + "\" Type=\"" + type + "\">\n";
    for (const auto& [name, value] : vars) {
        text += "        <var name=\"" + name + "\">" + value + "</var>\n";
    }
    return text + "    </listitem>\n";
}

inline std::string StoreText(
    const std::string& items,
    const std::string& declaration = "<?xml version=\"1.0\" standalone=\"no\" ?>") {
    return declaration + "\n<list name=\"Devices\">\n" + items + "</list>\n";
}

}  // namespace devicetest
