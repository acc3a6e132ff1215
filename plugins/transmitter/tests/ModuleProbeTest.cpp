// Opens each of the fourteen transmitter modules as the program does and compares what it
// reports (identity, requests 12 and 13) with the texts kept in tests/expected/modules.ini; each
// module exports exactly the six entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "IrvakPluginApi.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "base/FileHelpers.h"

namespace {

const char* const kTypeIds[] = {
    "SPI.Irvak.L3.02", "SPI.Irvak.W6.01", "SPI.Irvak.R3.03",     "SPI.Irvak.R6.03",
    "SPI.PV.02",       "SPI.PV.01",       "SPI.Irvak.R6CDMA.02", "SPI.Irvak.L3",
    "SPI.Irvak.R6",    "SPI.Irvak.R3.02", "SPI.Irvak.R6.02",     "SPI.Irvak.R6CDMA",
    "SPI.LMR.01",      "SPI.Irvak.N3",
};

std::string ModulePath(const std::string& typeId) {
    return std::string(IRVAK_PLUGIN_DIR) + "/" + typeId + ".so";
}

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

class ModuleProbeTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string expected;
        ASSERT_TRUE(ReadWholeFile(EXPECTED_DIR "/modules.ini", expected));
        expected_.ParseText(expected);
        library_.reset(dlopen(ModulePath(GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(library_, nullptr) << dlerror();
        getInfo_ = reinterpret_cast<GetPluginInfoFn>(dlsym(library_.get(), "GetPluginInfo"));
        load_ = reinterpret_cast<PluginLoadFn>(dlsym(library_.get(), "PluginLoad"));
        create_ =
            reinterpret_cast<CreatePluginObjectFn>(dlsym(library_.get(), "CreatePluginObject"));
        delete_ =
            reinterpret_cast<DeletePluginObjectFn>(dlsym(library_.get(), "DeletePluginObject"));
        handler_ =
            reinterpret_cast<PluginObjectHandlerFn>(dlsym(library_.get(), "PluginObjectHandler"));
        ASSERT_TRUE(getInfo_ && load_ && create_ && delete_ && handler_);
    }

    std::string Expected(const char* key) { return expected_.GetString(GetParam(), key, ""); }

    // One request with a 32-bit argument; the status it gives.
    int32_t Send(int32_t index, int32_t code, int32_t argument, void* output, uint32_t size) {
        PluginRequest request{};
        request.size = sizeof(PluginRequest);
        request.input = &argument;
        request.inputSize = sizeof argument;
        request.output = output;
        request.outputSize = size;
        int32_t status = -1;
        handler_(index, code, &request, &status);
        return status;
    }

    // Request 12 or 13 as text.
    std::string AskText(int32_t index, int32_t code, int32_t argument) {
        char output[1024] = {};
        EXPECT_EQ(Send(index, code, argument, output, sizeof output), 0) << "request " << code;
        return output;
    }

    CConfig expected_;
    std::unique_ptr<void, LibraryCloser> library_;
    GetPluginInfoFn getInfo_ = nullptr;
    PluginLoadFn load_ = nullptr;
    CreatePluginObjectFn create_ = nullptr;
    DeletePluginObjectFn delete_ = nullptr;
    PluginObjectHandlerFn handler_ = nullptr;
};

TEST_P(ModuleProbeTest, ReportsItsIdentity) {
    PluginInfo info{};
    info.size = sizeof(PluginInfo);
    int32_t status = 0;
    getInfo_(&info, &status);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(info.className, "IrvakSystemDevice");
    EXPECT_STREQ(info.typeId, GetParam());
    EXPECT_EQ(std::string(info.displayName), Expected("DisplayName"));
    EXPECT_STREQ(info.version, "1.0");
    EXPECT_EQ(info.typeCode, std::stoul(Expected("TypeCode"), nullptr, 16));
}

TEST_P(ModuleProbeTest, ListsItsCommandsAndNames) {
    load_();
    int32_t index = create_();
    ASSERT_GE(index, 0);
    EXPECT_EQ(AskText(index, kPluginRequestListCommands, 0), Expected("Commands0"));
    EXPECT_EQ(AskText(index, kPluginRequestListCommands, 1), Expected("Commands1"));
    EXPECT_EQ(AskText(index, kPluginRequestListCommands, 2), Expected("Commands2"));
    std::string names = Expected("Names");
    for (size_t bar = names.find('|'); bar != std::string::npos; bar = names.find('|', bar)) {
        names.replace(bar, 1, "\r\n");
    }
    EXPECT_EQ(AskText(index, kPluginRequestListNames, 0), names);
    delete_(index);
}

TEST_P(ModuleProbeTest, RefusesThePasswordBlockWithoutAPasswordProvider) {
    load_();
    int32_t index = create_();
    const int32_t passwordCode = Expected("Commands0").starts_with("141") ? 141 : 13;
    uint8_t output[64] = {};
    EXPECT_EQ(Send(index, kPluginRequestBuildCommand, passwordCode, output, sizeof output), 1);
    delete_(index);
}

TEST_P(ModuleProbeTest, ExportsExactlyTheSixEntryPoints) {
    std::string command = "nm -D --defined-only '" + ModulePath(GetParam()) + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) {
            names.insert(name);
        }
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"CreatePluginObject", "DeletePluginObject", "GetPluginInfo",
                                     "PluginLoad", "PluginObjectHandler", "PluginUnload"}));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleProbeTest, ::testing::ValuesIn(kTypeIds),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
