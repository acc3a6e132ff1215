// The object store with a delivered transmitter plug-in, whose parameter 4097 held the
// connection password in older stores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DeviceTestSupport.h"

namespace {

using devicetest::HelperFixture;
using devicetest::ListItemText;
using devicetest::StoreText;

// The delivered plug-in's type ID, which is also the file name linked into the test's plug-in
// folder.
constexpr const char* kTypeId = "SPI.Irvak.L3.02";

class ProductPluginTest : public HelperFixture {
protected:
    // Only the delivered plug-in is linked into the temporary folder, so Start loads it from
    // there. symlink fails, and so does SetUp, if the link already exists.
    void SetUp() override {
        THelperFixture::SetUp();
        ASSERT_TRUE(MakeFolders(temp_.File("plugins")));
        const std::string target = JoinPath(IRVAK_PLUGIN_DIR, std::string(kTypeId) + ".so");
        const std::string link = temp_.File("plugins/" + std::string(kTypeId) + ".so");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    }
};

// The value of 4097 moves into the password only when the stored password is empty. Item 1 moves
// "12345", while item 2 keeps its password "777" and its 4097.
TEST_F(ProductPluginTest, OldPasswordMovesOutOfParameter4097) {
    WriteData(CDeviceHelper::kStoreFileName,
              StoreText(ListItemText(1, kTypeId, {{"Password", ""}, {"4097", "12345"}}) +
                        ListItemText(2, kTypeId, {{"Password", "777"}, {"4097", "12345"}}) +
                        ListItemText(3, kTypeId, {{"DeviceID", "5"}})));
    Start(temp_.File("plugins"));
    ASSERT_EQ(helper_->GetObjects().size(), 3u);
    CDeviceObject* moved = helper_->FindObject(1);
    EXPECT_EQ(moved->GetPassword(), "12345");
    EXPECT_EQ(Parameter(moved, 4097), "");
    EXPECT_EQ(helper_->FindObject(2)->GetPassword(), "777");
    EXPECT_EQ(Parameter(helper_->FindObject(2), 4097), "12345");
    // Neither a password nor 4097: no password, as stored.
    EXPECT_EQ(helper_->FindObject(3)->GetPassword(), "");

    // The save writes the moved password and leaves var 4097 in the file with an empty value.
    ASSERT_TRUE(helper_->SaveObject(moved));
    const std::string store = ReadStore();
    EXPECT_NE(store.find("<var name=\"Password\">12345</var>"), std::string::npos);
    EXPECT_NE(store.find("<var name=\"4097\"></var>"), std::string::npos);

    // A new object gets the password from the setting, not from 4097.
    CDeviceObject* created = helper_->CreateObject(-1, kTypeId, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPassword(), "85207");
    EXPECT_EQ(Parameter(created, 4097), "");
}

}  // namespace
