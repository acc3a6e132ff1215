// The plug-in host against the real test plug-ins (plugin_framework/test_plugins/README.md).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "AddressSpaceLimit.h"
#include "ChildProcess.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"
#include "host/ObjectModuleManager.h"

namespace {

// Test plug-in folders are supplied by the build.
const std::string kGoodFolder = IRVAK_TEST_PLUGIN_DIR;
const std::string kBrokenFolder = IRVAK_BROKEN_PLUGIN_DIR;
// Sorted by file name, which is the load order LoadsEveryGoodTestPluginInNameOrder expects from
// GetModuleLists.
const std::vector<std::string> kGoodTypeIds = {"BUS.TEST.01", "EXT.TEST.01", "EXT.TEST.1000",
                                               "PAR.TEST.01", "PKP.TEST.01", "SPI.TEST.01"};

class HostTest : public ::testing::Test {
protected:
    // Each test gets an empty plug-in folder. IRVAK_TEST_PLUGIN_TRACE names trace.txt, the file
    // that Trace and CountTrace read.
    void SetUp() override {
        ASSERT_TRUE(MakeFolders(PluginFolder()));
        setenv("IRVAK_TEST_PLUGIN_TRACE", temp_.File("trace.txt").c_str(), 1);
    }
    // Unset so that no later test writes to a temporary folder that no longer exists.
    void TearDown() override { unsetenv("IRVAK_TEST_PLUGIN_TRACE"); }

    std::string PluginFolder() const { return temp_.File("plugins"); }

    // Puts a test plug-in into the temporary plug-in folder under another name.
    void Link(const std::string& folder, const std::string& typeId, const std::string& name) {
        // The link points at "<typeId>.so" in the source folder. Its own name sets where it falls
        // in the load order.
        std::string target = JoinPath(folder, typeId + ".so");
        ASSERT_EQ(::symlink(target.c_str(), JoinPath(PluginFolder(), name).c_str()), 0) << name;
    }

    std::vector<std::string> Trace() const {
        std::vector<std::string> lines;
        SplitBySeparator(temp_.Read("trace.txt").c_str(), lines, '\n');
        return lines;
    }

    size_t CountTrace(const std::string& line) const {
        auto lines = Trace();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    static std::vector<std::string> TypeIds(const CObjectModuleManager& manager) {
        std::vector<std::string> typeIds;
        // EXPECT rather than ASSERT, since this static helper returns a value.
        EXPECT_TRUE(manager.GetModuleLists(typeIds, nullptr, nullptr));
        return typeIds;
    }

    testsupport::TempFolder temp_;
};

TEST_F(HostTest, LoadsEveryGoodTestPluginInNameOrder) {
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
    ASSERT_TRUE(manager.LoadAll());
    std::vector<std::string> typeIds;
    std::vector<std::string> names;
    std::vector<uint32_t> codes;
    ASSERT_TRUE(manager.GetModuleLists(typeIds, &names, &codes));
    EXPECT_EQ(typeIds, kGoodTypeIds);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Тестовая шина", "Тестовый модуль", "Тестовый модуль 1000",
                                        "Тестовый раздел", "Тестовый ПКП", "Тестовый СПИ"}));
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x63, 0x62, 0x403E8, 0x20061, 0x61, 0x10060}));

    CObjectModule::CModuleProxy* panel = manager.FindModule("PKP.TEST.01");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetClassName(), "IrvakSystemDevice");
    EXPECT_STREQ(panel->GetVersion(), "1.0");
    EXPECT_EQ(panel->GetPath(), JoinPath(kGoodFolder, "PKP.TEST.01.so"));
    // Lookup needs the exact type id; a prefix does not match.
    EXPECT_EQ(manager.FindModule("PKP.TEST"), nullptr);
    // Loading alone writes no trace line.
    EXPECT_TRUE(Trace().empty()) << "loading creates no object";
}

TEST_F(HostTest, PluginsExportExactlyTheSixEntryPoints) {
    const std::set<std::string> six = {"GetPluginInfo",      "PluginLoad",
                                       "PluginUnload",       "CreatePluginObject",
                                       "DeletePluginObject", "PluginObjectHandler"};
    for (const std::string& typeId : kGoodTypeIds) {
        // nm lists the defined dynamic symbols. The last field of each line is the symbol name,
        // and TrimString drops the newline.
        std::string command =
            "nm -D --defined-only '" + JoinPath(kGoodFolder, typeId + ".so") + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> names;
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::vector<std::string> fields = SplitText(line, " ");
            std::string name = fields.empty() ? "" : fields.back();
            TrimString(name);
            names.insert(name);
        }
        // A non-zero result from pclose means nm itself failed.
        EXPECT_EQ(::pclose(pipe), 0) << command;
        EXPECT_EQ(names, six) << typeId;
    }
}

TEST_F(HostTest, BrokenPluginsAreRejectedAndTheHostGoesOn) {
    struct Case {
        const char* file;
        const char* fault;
    } cases[] = {{"EXT.BROKEN.FIVE", "five exports"},
                 {"EXT.BROKEN.CLASS", "another class"},
                 {"EXT.BROKEN.LOAD", "PluginLoad throws"},
                 {"EXT.BROKEN.INFO", "no information"}};
    int n = 0;
    // The file names sort as 0-broken, 0-good, 1-broken, and so on. The four good links all point
    // to the same library, so the first registers and the other three are dropped as duplicates.
    for (const Case& c : cases) {
        // Each broken library is found before a good one.
        Link(kBrokenFolder, c.file, std::to_string(n) + "-broken.so");
        Link(kGoodFolder, "PKP.TEST.01", std::to_string(n) + "-good.so");
        ++n;
    }
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, PluginFolder());
    ASSERT_TRUE(manager.LoadAll());
    EXPECT_EQ(TypeIds(manager), std::vector<std::string>{"PKP.TEST.01"});
    // No trace line may mention the library that lacks an entry point.
    for (const std::string& line : Trace()) {
        EXPECT_EQ(line.find("EXT.BROKEN.FIVE"), std::string::npos)
            << "a library without all six entry points is never called: " << line;
    }
    int32_t entry = -1;
    EXPECT_NE(manager.CreateObject("PKP.TEST.01", "Новый модуль", "1", entry), nullptr);
    // The library of another class was never registered, so its type id is unknown.
    EXPECT_EQ(manager.CreateObject("EXT.BROKEN.CLASS", "Новый модуль", "2", entry), nullptr);
}

TEST_F(HostTest, TheFirstLibraryFoundForATypeIdWins) {
    // Both orders are run, to show that the position in the folder, not the source folder, decides
    // which library is kept.
    for (bool duplicateFirst : {false, true}) {
        SCOPED_TRACE(duplicateFirst ? "duplicate first" : "duplicate second");
        testsupport::TempFolder folder;
        auto link = [&](const std::string& source, const std::string& typeId,
                        const std::string& name) {
            std::string target = JoinPath(source, typeId + ".so");
            ASSERT_EQ(::symlink(target.c_str(), folder.File(name).c_str()), 0);
        };
        link(kGoodFolder, "SPI.TEST.01", duplicateFirst ? "b.so" : "a.so");
        link(kBrokenFolder, "DUPLICATE.SPI.TEST.01", duplicateFirst ? "a.so" : "b.so");
        // The trace is removed so that the counts cover this iteration only.
        std::remove(temp_.File("trace.txt").c_str());

        auto manager =
            std::make_unique<CObjectModuleManager>(IRVAK_PLUGIN_CLASS_NAME, folder.Path());
        ASSERT_TRUE(manager->LoadAll());
        ASSERT_EQ(manager->GetModuleCount(), 1u);
        EXPECT_STREQ(manager->FindModule("SPI.TEST.01")->GetDisplayName(),
                     duplicateFirst ? "Дубликат" : "Тестовый СПИ");
        // PluginLoad of the duplicate runs in both orders, because its type id is known only after
        // loading.
        EXPECT_EQ(CountTrace("call PluginLoad duplicate"), 1u);
        EXPECT_EQ(CountTrace("call PluginUnload duplicate"), duplicateFirst ? 0u : 1u);
        EXPECT_EQ(CountTrace("unload duplicate"), duplicateFirst ? 0u : 1u)
            << "the losing library is closed at once";
        // Destroying the manager unloads the winning duplicate, so exactly one unload is counted
        // in both orders.
        manager.reset();
        EXPECT_EQ(CountTrace("unload duplicate"), 1u);
    }
}

TEST_F(HostTest, AThrowingHandlerFailsTheRequestAndTheHostGoesOn) {
    Link(kBrokenFolder, "EXT.BROKEN.THROW", "EXT.BROKEN.THROW.so");
    Link(kGoodFolder, "PKP.TEST.01", "PKP.TEST.01.so");
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, PluginFolder());
    ASSERT_TRUE(manager.LoadAll());
    ASSERT_EQ(manager.GetModuleCount(), 2u);

    int32_t entry = -1;
    CPluginObject* throwing = manager.CreateObject("EXT.BROKEN.THROW", "Новый модуль", "1", entry);
    ASSERT_NE(throwing, nullptr);
    PluginRequest request = MakePluginRequest(nullptr, 0, nullptr, 0);
    // A preset last error in the record, to see what the failed call leaves behind.
    request.lastError = 77;
    EXPECT_FALSE(throwing->Request(kPluginRequest6, &request));
    // The throwing handler never set a status, so the status reset before the call remains.
    EXPECT_EQ(throwing->GetLastStatus(), kPluginStatusOk) << "the status stays as it was";
    std::string text;
    const int32_t all = -1;
    // -1 is the "all" argument, 4 bytes long. A throwing handler fails a text request too.
    EXPECT_FALSE(throwing->RequestText(kPluginRequestExportParameters, &all, 4, text));

    CPluginObject* panel = manager.CreateObject("PKP.TEST.01", "Новый модуль", "2", entry);
    ASSERT_NE(panel, nullptr);
    // The other plug-in in the same host still answers normally.
    EXPECT_TRUE(panel->RequestText(kPluginRequestExportParameters, &all, 4, text));
    EXPECT_EQ(text, "257=1\r\n258=\r\n259=0\r\n");
}

TEST_F(HostTest, LackOfMemoryInAPlugInIsToldApartFromARefusal) {
    Link(kBrokenFolder, "EXT.BROKEN.MEMORY", "EXT.BROKEN.MEMORY.so");
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, PluginFolder());
    ASSERT_TRUE(manager.LoadAll());
    int32_t entry = -1;
    CPluginObject* object = manager.CreateObject("EXT.BROKEN.MEMORY", "Новый модуль", "1", entry);
    ASSERT_NE(object, nullptr);

    // A refusal fails with the object's own last error; lack of memory with its own value, which
    // the entry remembers.
    EXPECT_FALSE(object->SendText(kPluginRequestImportConfig, "PhoneNumber=refuse"));
    EXPECT_EQ(object->GetLastStatus(), kPluginStatusFailed);
    EXPECT_EQ(object->GetLastError(), 0);
    EXPECT_FALSE(object->HasRunOutOfMemory());
    EXPECT_FALSE(object->SendText(kPluginRequestImportConfig, "PhoneNumber=no-memory"));
    EXPECT_EQ(object->GetLastStatus(), kPluginStatusFailed);
    EXPECT_EQ(static_cast<uint32_t>(object->GetLastError()), IRVAK_PLUGIN_ERROR_NO_MEMORY);
    EXPECT_TRUE(object->HasRunOutOfMemory());
    EXPECT_TRUE(object->SendText(kPluginRequestImportConfig, "PhoneNumber=+79990001122"));
    EXPECT_TRUE(object->HasRunOutOfMemory()) << "a later success does not clear it";

    // A refused creation gives null, one without memory std::bad_alloc; neither leaves an entry
    // or a plug-in object.
    entry = 99;
    // "NextObject=" is sent to the existing object to make the plug-in's next creation refuse or
    // run out of memory.
    ASSERT_TRUE(object->SendText(kPluginRequestImportConfig, "NextObject=refuse"));
    EXPECT_EQ(manager.CreateObject("EXT.BROKEN.MEMORY", "Новый модуль", "2", entry), nullptr);
    ASSERT_TRUE(object->SendText(kPluginRequestImportConfig, "NextObject=no-memory"));
    EXPECT_THROW(manager.CreateObject("EXT.BROKEN.MEMORY", "Новый модуль", "2", entry),
                 std::bad_alloc);
    EXPECT_EQ(entry, 99) << "no index is written";
    EXPECT_EQ(manager.GetPluginObject(1), nullptr);
    // One live object plus the two failed creations: each failure leaves a create line and a
    // destroy line.
    EXPECT_EQ(CountTrace("create EXT.BROKEN.MEMORY"), 3u);
    EXPECT_EQ(CountTrace("destroy EXT.BROKEN.MEMORY"), 2u);
    ASSERT_NE(manager.CreateObject("EXT.BROKEN.MEMORY", "Новый модуль", "3", entry), nullptr);
    // Index 0 belongs to the first object, so the new one takes 1.
    EXPECT_EQ(entry, 1);
}

// An object whose log line memory runs out for is not kept: the caller learns of the lack of
// memory, no entry stays listed and the plug-in object is deleted.
TEST_F(HostTest, AnObjectWhoseLogLineMemoryRunsOutForIsDeletedAgain) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipped under the address sanitizer.
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space at start, so that "
                    "no limit of it can bind";
#endif
    // A 64 MiB name, large enough that its copies dominate the address space.
    constexpr size_t kNameSize = size_t{64} << 20;
    const std::string log = temp_.File("host.log");
    // In a child process: the limit must not bind the test's other work.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
        // Each exit code below marks a different failed step; the child exits 0 only when every
        // step passed.
        if (!manager.LoadAll() || !manager.GetLog().Open(log, false)) {
            ::_exit(11);
        }
        // Room for the entry's copy of the name, not for the log line's as well.
        const std::string name(kNameSize, 'x');
        int32_t entry = -1;
        bool noMemory = false;
        // The limit is kNameSize plus half of it, 96 MiB in all.
        if (!testsupport::LimitAddressSpace(kNameSize + kNameSize / 2)) {
            ::_exit(12);
        }
        try {
            manager.CreateObject("PKP.TEST.01", name, "1", entry);
        } catch (const std::bad_alloc&) {
            noMemory = true;
        }
        testsupport::LimitAddressSpace(0);
        if (!noMemory) {
            ::_exit(13);
        }
        // The failed creation wrote no index and left slot 0 empty.
        if (entry != -1 || manager.GetPluginObject(0) != nullptr) {
            ::_exit(14);
        }
        // The host goes on: the next object takes the first entry.
        if (manager.CreateObject("PKP.TEST.01", "Новый модуль", "2", entry) == nullptr ||
            entry != 0) {
            ::_exit(15);
        }
        ::_exit(0);
    }
    // The parent waits for the child, then checks the trace and the log the child left.
    EXPECT_TRUE(testsupport::ReapChild(child, 20000));
    // Two creations (the dropped one and the retry), one destroy (the dropped object).
    EXPECT_EQ(CountTrace("create PKP.TEST.01"), 2u);
    EXPECT_EQ(CountTrace("destroy PKP.TEST.01"), 1u) << "the object without its line is deleted";
    // Only the second object's line reaches the log, ending in "\r\n".
    EXPECT_NE(temp_.Read("host.log").find("Allocate device: Новый модуль (PKP.TEST.01)\r\n"),
              std::string::npos);
}

TEST_F(HostTest, ObjectsAreDeletedBeforeTheirLibraryIsClosed) {
    auto manager = std::make_unique<CObjectModuleManager>(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
    ASSERT_TRUE(manager->LoadAll());
    int32_t entry = -1;
    // PKP.TEST.01 twice, so one library must delete two objects before it is unloaded.
    for (const char* typeId : {"PKP.TEST.01", "SPI.TEST.01", "PKP.TEST.01", "BUS.TEST.01"}) {
        ASSERT_NE(manager->CreateObject(typeId, "Новый модуль", "1", entry), nullptr) << typeId;
    }
    manager.reset();
    const std::vector<std::string> lines = Trace();
    for (const std::string& typeId : kGoodTypeIds) {
        auto unload = std::find(lines.begin(), lines.end(), "unload " + typeId);
        ASSERT_NE(unload, lines.end()) << typeId << " was never unloaded";
        // Every create line of a type id must have its destroy line before that library's unload
        // line.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "create " + typeId),
                  std::count(lines.begin(), unload, "destroy " + typeId))
            << typeId << ": every object is gone before its library closes";
        EXPECT_EQ(std::count(unload, lines.end(), "destroy " + typeId), 0) << typeId;
    }
    // Both PKP.TEST.01 objects are destroyed.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "destroy PKP.TEST.01"), 2);
}

TEST_F(HostTest, EntriesAreCheckedAndReused) {
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
    ASSERT_TRUE(manager.LoadAll());
    int32_t entry = 99;
    // An empty name, an empty type id and an unknown type id all fail before the plug-in is
    // reached.
    EXPECT_EQ(manager.CreateObject("PKP.TEST.01", "", "1", entry), nullptr);
    EXPECT_EQ(manager.CreateObject("", "Новый модуль", "1", entry), nullptr);
    EXPECT_EQ(manager.CreateObject("PKP.NONE", "Новый модуль", "1", entry), nullptr);
    EXPECT_EQ(entry, 99) << "no index is written on failure";
    EXPECT_EQ(CountTrace("create PKP.TEST.01"), 0u) << "the plug-in was not called";

    CPluginObject* first = manager.CreateObject("PKP.TEST.01", "Первый", "1", entry);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(first->GetName(), "Первый");
    EXPECT_EQ(first->GetIdText(), "1");
    EXPECT_EQ(first->GetTypeId(), "PKP.TEST.01");
    ASSERT_NE(manager.CreateObject("SPI.TEST.01", "Второй", "2", entry), nullptr);
    EXPECT_EQ(entry, 1);
    EXPECT_TRUE(manager.DeleteObject(0));
    EXPECT_EQ(manager.GetPluginObject(0), nullptr);
    // Deleting an empty slot inside the range succeeds without listing the slot a second time.
    EXPECT_TRUE(manager.DeleteObject(0)) << "an empty entry inside the list";
    // Index 2 is one past the two entries.
    EXPECT_FALSE(manager.DeleteObject(2));
    EXPECT_FALSE(manager.DeleteObject(-1));
    EXPECT_EQ(CountTrace("destroy PKP.TEST.01"), 1u);
    ASSERT_NE(manager.CreateObject("BUS.TEST.01", "Третий", "3", entry), nullptr);
    // The freed slot 0 is reused before a new slot is appended.
    EXPECT_EQ(entry, 0);
    EXPECT_EQ(manager.GetPluginObject(0)->GetTypeId(), "BUS.TEST.01");
    EXPECT_EQ(manager.GetPluginObject(7), nullptr);
}

TEST_F(HostTest, RequestsReportTheirStatusAndLastError) {
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
    ASSERT_TRUE(manager.LoadAll());
    int32_t entry = -1;
    CPluginObject* transmitter = manager.CreateObject("SPI.TEST.01", "Новый модуль", "5", entry);
    ASSERT_NE(transmitter, nullptr);

    // The test plug-in refuses the unknown code 99 with last error 1.
    const int32_t unknownCode = 99;
    uint8_t block[16] = {};
    PluginRequest request = MakePluginRequest(&unknownCode, 4, block, sizeof block);
    EXPECT_FALSE(transmitter->Request(kPluginRequestBuildCommand, &request));
    EXPECT_EQ(transmitter->GetLastStatus(), kPluginStatusFailed);
    EXPECT_EQ(transmitter->GetLastError(), 1);

    const int32_t write = 15;
    request = MakePluginRequest(&write, 4, block, sizeof block);
    EXPECT_TRUE(transmitter->Request(kPluginRequestBuildCommand, &request));
    EXPECT_EQ(transmitter->GetLastError(), 0);
    // For code 15 the plug-in writes 8 bytes into the 16-byte block.
    EXPECT_EQ(request.outputLength, 8u);

    request = MakePluginRequest(nullptr, 0, nullptr, 0);
    // The record's size field is set to 28 instead of what MakePluginRequest put there, and the
    // plug-in answers with kPluginStatusBadObject.
    request.size = 28;
    EXPECT_FALSE(transmitter->Request(kPluginRequest6, &request));
    EXPECT_EQ(transmitter->GetLastStatus(), kPluginStatusBadObject);
}

TEST_F(HostTest, ALongTextArrivesWhole) {
    CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, kGoodFolder);
    ASSERT_TRUE(manager.LoadAll());
    int32_t entry = -1;
    CPluginObject* module = manager.CreateObject("EXT.TEST.01", "Новый модуль", "3", entry);
    ASSERT_NE(module, nullptr);
    std::string table;
    // The table is 13890 characters long (10·2 + 90·3 + 900·4 + 2000·5), well over the default
    // 4096-byte buffer.
    for (int i = 0; i < 3000; ++i) {
        table += std::to_string(i) + ",";
    }
    ASSERT_TRUE(module->SendText(kPluginRequestImportParameters, "257=" + table));
    ASSERT_TRUE(module->SendText(kPluginRequestImportConfig, "ID=3\r\nPassword=85207"));

    const int32_t all = -1;
    const std::string expected = "257=" + table + "\r\n258=0\r\n259=\r\n";
    // With 4096 or 1 the first call is too small and a retry is needed. With the exact size plus
    // terminator the first call succeeds.
    for (uint32_t firstBuffer : {4096u, 1u, static_cast<uint32_t>(expected.size() + 1)}) {
        std::string text;
        EXPECT_TRUE(
            module->RequestText(kPluginRequestExportParameters, &all, 4, text, firstBuffer));
        EXPECT_EQ(text, expected) << firstBuffer;
    }
    std::string password;
    // The key "Password" is sent as 9 bytes, including its zero. The 2-byte first buffer forces a
    // retry for the 5-character answer.
    EXPECT_TRUE(module->RequestText(kPluginRequestExportConfig, "Password", 9, password, 2));
    EXPECT_EQ(password, "85207");
    // An unknown key fails rather than giving an empty text.
    EXPECT_FALSE(module->RequestText(kPluginRequestExportConfig, "Phone", 6, password));
}

TEST_F(HostTest, PluginsComeOnlyFromTheGivenFolder) {
    Link(kGoodFolder, "PKP.TEST.01", "PKP.TEST.01.so");
    // The current directory holds a plug-in. A manager without a folder must still load nothing.
    testsupport::ScopedCurrentFolder current(PluginFolder());
    CObjectModuleManager noFolder(IRVAK_PLUGIN_CLASS_NAME, "");
    EXPECT_TRUE(noFolder.LoadAll());
    EXPECT_EQ(noFolder.GetModuleCount(), 0u) << "never the current directory";

    EXPECT_EQ(CObjectModuleManager::GetProgramPluginFolder(),
              std::string(IRVAK_BINARY_DIR) + "/tests/plugins")
        << "beside the executable, whatever the current directory";

    // A folder that does not exist is not an error; it simply yields no modules.
    CObjectModuleManager missing(IRVAK_PLUGIN_CLASS_NAME, temp_.File("none"));
    EXPECT_TRUE(missing.LoadAll());
    EXPECT_EQ(missing.GetModuleCount(), 0u);
}

}  // namespace
