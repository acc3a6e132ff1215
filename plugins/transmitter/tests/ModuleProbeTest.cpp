// Opens each of the fourteen transmitter modules as the program does: without a GUI application
// the password dialog cannot ask for a new password, so the module refuses to build the
// connection-password block. What every module reports
// (identity, requests 12 and 13, its six exports) is compared with tests/expected/modules.ini by
// the probe of all plug-in modules (plugins/tests).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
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
        load_ = reinterpret_cast<PluginLoadFn>(dlsym(library_.get(), "PluginLoad"));
        create_ =
            reinterpret_cast<CreatePluginObjectFn>(dlsym(library_.get(), "CreatePluginObject"));
        delete_ =
            reinterpret_cast<DeletePluginObjectFn>(dlsym(library_.get(), "DeletePluginObject"));
        handler_ =
            reinterpret_cast<PluginObjectHandlerFn>(dlsym(library_.get(), "PluginObjectHandler"));
        ASSERT_TRUE(load_ && create_ && delete_ && handler_);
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

    CConfig expected_;
    std::unique_ptr<void, LibraryCloser> library_;
    PluginLoadFn load_ = nullptr;
    CreatePluginObjectFn create_ = nullptr;
    DeletePluginObjectFn delete_ = nullptr;
    PluginObjectHandlerFn handler_ = nullptr;
};

TEST_P(ModuleProbeTest, RefusesThePasswordBlockWithoutAGuiToAskIn) {
    load_();
    int32_t index = create_();
    const int32_t passwordCode = Expected("Commands0").starts_with("141") ? 141 : 13;
    uint8_t output[64] = {};
    EXPECT_EQ(Send(index, kPluginRequestBuildCommand, passwordCode, output, sizeof output), 1);
    delete_(index);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleProbeTest, ::testing::ValuesIn(kTypeIds),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
