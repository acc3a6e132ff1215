// Opens every delivered device plug-in module the way the program does and compares what it
// tells about itself with the expectations kept in probe/<type id>.txt: its identity, the
// command codes of request 12 for the masks 0, 1 and 2, the type ids of request 13 (joined by
// "|") and its six exported entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "base/FileHelpers.h"
#include "base/TextHelpers.h"

namespace {

const std::string kExpectationFolder = std::string(IRVAK_SOURCE_DIR) + "/plugins/tests/probe";

std::vector<std::string> ExpectedTypeIds() {
    std::vector<std::string> files;
    FindFiles(kExpectationFolder, "*.txt", files, false);
    for (std::string& file : files) {
        file.resize(file.size() - 4);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Expected(const std::string& typeId, const char* key) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(JoinPath(kExpectationFolder, typeId + ".txt"), text));
    std::vector<std::string> lines;
    SplitBySeparator(text.c_str(), lines, '\n');
    std::string prefix = std::string(key) + "=";
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    ADD_FAILURE() << typeId << " has no expectation " << key;
    return {};
}

// One module opened with dlopen, and one device object of it.
class CProbedModule {
public:
    explicit CProbedModule(const std::string& typeId)
        : path_(JoinPath(IRVAK_PLUGIN_DIR, typeId + ".so")),
          handle_(dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        getInfo_ = reinterpret_cast<GetPluginInfoFn>(dlsym(handle_, "GetPluginInfo"));
        create_ = reinterpret_cast<CreatePluginObjectFn>(dlsym(handle_, "CreatePluginObject"));
        delete_ = reinterpret_cast<DeletePluginObjectFn>(dlsym(handle_, "DeletePluginObject"));
        handler_ = reinterpret_cast<PluginObjectHandlerFn>(dlsym(handle_, "PluginObjectHandler"));
        if (create_ != nullptr) {
            index_ = create_();
        }
    }
    ~CProbedModule() {
        if (delete_ != nullptr && index_ >= 0) {
            delete_(index_);
        }
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    CProbedModule(const CProbedModule&) = delete;
    CProbedModule& operator=(const CProbedModule&) = delete;

    bool IsOpen() const { return getInfo_ && create_ && delete_ && handler_ && index_ >= 0; }
    const std::string& GetPath() const { return path_; }

    PluginInfo GetInfo() const {
        PluginInfo info{};
        info.size = sizeof info;
        int32_t status = 0;
        getInfo_(&info, &status);
        EXPECT_EQ(status, kPluginStatusOk);
        return info;
    }

    // The text answer of a request whose input is one 32-bit value.
    std::string AskText(int32_t code, uint32_t value) const {
        std::vector<char> output(4096, 'x');
        PluginRequest request{};
        request.size = sizeof request;
        request.input = &value;
        request.inputSize = sizeof value;
        request.output = output.data();
        request.outputSize = static_cast<uint32_t>(output.size());
        int32_t status = -1;
        handler_(index_, code, &request, &status);
        EXPECT_EQ(status, kPluginStatusOk) << "request " << code;
        return std::string(output.data());
    }

private:
    std::string path_;
    void* handle_;
    GetPluginInfoFn getInfo_ = nullptr;
    CreatePluginObjectFn create_ = nullptr;
    DeletePluginObjectFn delete_ = nullptr;
    PluginObjectHandlerFn handler_ = nullptr;
    int32_t index_ = -1;
};

std::string Hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", code);
    return text;
}

std::set<std::string> ExportedNames(const std::string& path) {
    std::string command = "nm -D --defined-only '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::set<std::string> names;
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::vector<std::string> fields = SplitText(line, " ");
        std::string name = fields.empty() ? "" : fields.back();
        TrimString(name);
        names.insert(name);
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return names;
}

class PluginProbe : public testing::TestWithParam<std::string> {};

// One case per module: opening a module costs more than all the checks together.
TEST_P(PluginProbe, AnswersAsExpected) {
    const std::string& typeId = GetParam();
    CProbedModule module(typeId);
    ASSERT_TRUE(module.IsOpen());

    PluginInfo info = module.GetInfo();
    EXPECT_STREQ(info.className, "IrvakSystemDevice");
    EXPECT_EQ(std::string(info.typeId), typeId);
    EXPECT_EQ(std::string(info.displayName), Expected(typeId, "name"));
    EXPECT_STREQ(info.version, "1.0");
    EXPECT_EQ(Hex(info.typeCode), Expected(typeId, "code"));

    for (uint32_t mask : {0u, 1u, 2u}) {
        std::string key = "mask" + std::to_string(mask);
        EXPECT_EQ(module.AskText(kPluginRequestListCommands, mask), Expected(typeId, key.c_str()))
            << key;
    }
    std::string names = module.AskText(kPluginRequestListNames, 0);
    for (size_t at = names.find("\r\n"); at != std::string::npos; at = names.find("\r\n", at)) {
        names.replace(at, 2, "|");
    }
    EXPECT_EQ(names, Expected(typeId, "names"));

    EXPECT_EQ(
        ExportedNames(module.GetPath()),
        (std::set<std::string>{"GetPluginInfo", "PluginLoad", "PluginUnload", "CreatePluginObject",
                               "DeletePluginObject", "PluginObjectHandler"}));
}

INSTANTIATE_TEST_SUITE_P(Modules, PluginProbe, testing::ValuesIn(ExpectedTypeIds()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 c = c == '.' ? '_' : c;
                             }
                             return name;
                         });

TEST(PluginProbeSet, EveryBuiltModuleHasItsExpectations) {
    std::vector<std::string> modules;
    ASSERT_TRUE(FindFiles(IRVAK_PLUGIN_DIR, "*.so", modules, false));
    for (std::string& module : modules) {
        module.resize(module.size() - 3);
    }
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(modules, ExpectedTypeIds());
}

}  // namespace
