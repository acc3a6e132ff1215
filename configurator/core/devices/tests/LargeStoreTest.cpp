// A store as large as a big monitoring station keeps, of delivered device types as the program
// saves them: more than the fixed bound of a whole-file read, it still opens, in a fresh process
// as at start-up, with every object as the store holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RealStore.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

// 6,600 transmitters with a partition and eight panels each: 66,000 objects, about 68 MB.
constexpr testsupport::RealStoreShape kLargeStore{6600, 8};
constexpr int kChildLimitMs = 180000;

// The store of the test is the program's own: loaded and saved again, it keeps every byte but
// the form of the empty vars the save wrote anew ("<var name=\"257\"></var>", which TinyXML
// reads back as "<var name=\"257\" />").
TEST(LargeStoreTest, TheStoreIsAsTheProgramSavesIt) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteRealStore(folder.Path(), IRVAK_PLUGIN_DIR, {2, 2}));
    const std::string written = folder.Read(CDeviceHelper::kStoreFileName);
    {
        ScopedLogFolder logs(folder.Path());
        CHeadlessDeviceUserInterface ui;
        CDeviceHelper helper(ui, {folder.Path(), IRVAK_PLUGIN_DIR});
        ASSERT_TRUE(helper.LoadStore());
        ASSERT_EQ(helper.GetObjects().size(), 8u);
        ASSERT_TRUE(helper.SaveObject(helper.FindObject(1)));
    }
    std::string saved = folder.Read(CDeviceHelper::kStoreFileName);
    for (size_t at = saved.find("\"></var>"); at != std::string::npos;
         at = saved.find("\"></var>", at)) {
        saved.replace(at, 8, "\" />");
    }
    EXPECT_EQ(saved, written);
}

TEST(LargeStoreTest, AStoreLargerThanTheFixedBoundOpensWithEveryObject) {
    testsupport::TempFolder folder;
    ASSERT_TRUE(testsupport::WriteRealStore(folder.Path(), IRVAK_PLUGIN_DIR, kLargeStore));
    const std::string storePath = folder.File(CDeviceHelper::kStoreFileName);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(storePath, written, 0, WholeFileBounds{SIZE_MAX}));
    ASSERT_GT(written.size(), kWholeFileSizeLimit);

    const std::string output = folder.File("objects.txt");
    ASSERT_TRUE(testsupport::RunChild({IRVAK_LOAD_STORE, folder.Path(), output}, kChildLimitMs));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(output, text, 0, WholeFileBounds{SIZE_MAX}));
    const std::vector<std::string> lines = SplitText(text, "\n");
    const size_t objects = kLargeStore.ObjectCount();
    ASSERT_EQ(lines.size(), 1 + objects + 3) << text.substr(0, 2000);
    EXPECT_EQ(lines[0], "messages 0") << lines[1];
    for (size_t i = 0; i < objects; ++i) {
        const int id = static_cast<int>(i + 1);
        const testsupport::RealStoreObject expected =
            testsupport::RealStoreObjectOf(kLargeStore, id);
        const std::string line =
            std::to_string(id) + "|" + expected.type + "|" + expected.name + "|" +
            std::to_string(expected.deviceId) + "|" + std::to_string(expected.pid) + "|" +
            std::to_string(expected.address) + "|" + std::to_string(expected.partition) + "|" +
            std::to_string(expected.flags);
        ASSERT_EQ(lines[1 + i], line);
    }
    // Every object of a type holds the defaults it was saved with.
    EXPECT_EQ(lines[1 + objects], "parameters|PAR.Irvak.R6|1");
    EXPECT_EQ(lines[2 + objects], "parameters|PKP.Irvak.R6|1");
    EXPECT_EQ(lines[3 + objects], "parameters|SPI.Irvak.R6|1");
    // Loading never writes the store.
    std::string after;
    ASSERT_TRUE(ReadWholeFile(storePath, after, 0, WholeFileBounds{SIZE_MAX}));
    EXPECT_TRUE(after == written);
}

}  // namespace
