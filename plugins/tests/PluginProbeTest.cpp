// Opens every delivered device plug-in module the way the program does and compares what it
// reports with the expectations of its family, kept in plugins/<family>/tests/expected/
// modules.ini (one section per type id): its identity (GetPluginInfo), the command codes of
// request 12 for the masks 0, 1 and 2, the type ids of request 13 ("|" for the CR LF between
// them), its six exported entry points and, where the section has a "Tabs" key, the captions of
// the tabs of the page host that request 9 creates ("|" between them). Every module of the
// plug-in folder must have its section.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "base/Config.h"
#include "base/FileHelpers.h"

namespace {

const std::string kPluginSources = std::string(IRVAK_SOURCE_DIR) + "/plugins";

// The expectations of every plug-in family that keeps a modules.ini.
const CConfig& Expectations() {
    static const CConfig expectations = [] {
        CConfig all;
        for (const char* family : {"panel", "transmitter"}) {
            std::string text;
            if (ReadWholeFile(kPluginSources + "/" + family + "/tests/expected/modules.ini",
                              text)) {
                all.ParseText(text);
            }
        }
        return all;
    }();
    return expectations;
}

std::vector<std::string> ExpectedTypeIds() {
    std::vector<std::string> typeIds;
    for (const ConfigSection& section : Expectations().GetSections()) {
        if (!section.name.empty()) {
            typeIds.push_back(section.name);
        }
    }
    return typeIds;
}

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

std::string ModulePath(const std::string& typeId) {
    return JoinPath(IRVAK_PLUGIN_DIR, typeId + ".so");
}

std::set<std::string> ExportedNames(const std::string& path) {
    std::string command = "nm -D --defined-only '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::set<std::string> names;
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) {
            names.insert(name);
        }
    }
    return names;
}

class PluginProbe : public testing::TestWithParam<std::string> {
protected:
    std::string Expected(const char* key, const char* missing = "") const {
        return Expectations().GetString(GetParam(), key, missing);
    }

    // The tab captions of the page host that request 9 creates for an object, "|" between them.
    static std::string TabCaptions(PluginObjectHandlerFn handler, int32_t index) {
        static int argc = 1;
        static char name[] = "plugin_probe_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
        std::string captions;
        {
            QWidget parent;
            QWidget* pageHost = nullptr;
            QWidget* parentPointer = &parent;
            PluginRequest request{};
            request.size = sizeof request;
            request.input = &parentPointer;
            request.inputSize = sizeof parentPointer;
            request.output = &pageHost;
            request.outputSize = sizeof pageHost;
            int32_t status = -1;
            handler(index, kPluginRequestCreatePages, &request, &status);
            EXPECT_EQ(status, kPluginStatusOk) << "request 9";
            if (pageHost == nullptr) {
                return "<no page host>";
            }
            PluginRequest attach{};
            attach.size = sizeof attach;
            handler(index, kPluginRequestAttachPages, &attach, &status);
            EXPECT_EQ(status, kPluginStatusOk) << "request 10";
            if (auto* tabs = pageHost->findChild<QTabWidget*>()) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    captions += (tab > 0 ? "|" : "") + tabs->tabText(tab).toStdString();
                }
            }
        }  // the page windows go before the module is closed
        return captions;
    }

    // Request 12 or 13 with a 32-bit argument, as text.
    std::string AskText(PluginObjectHandlerFn handler, int32_t index, int32_t code,
                        int32_t argument) const {
        char output[1024] = {};
        PluginRequest request{};
        request.size = sizeof request;
        request.input = &argument;
        request.inputSize = sizeof argument;
        request.output = output;
        request.outputSize = sizeof output;
        int32_t status = -1;
        handler(index, code, &request, &status);
        EXPECT_EQ(status, kPluginStatusOk) << "request " << code;
        return output;
    }
};

// One case per module: opening a module costs more than all its checks together.
TEST_P(PluginProbe, ReportsWhatItsFamilyExpects) {
    std::unique_ptr<void, LibraryCloser> library(
        dlopen(ModulePath(GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library, nullptr) << dlerror();
    auto getInfo = reinterpret_cast<GetPluginInfoFn>(dlsym(library.get(), "GetPluginInfo"));
    auto load = reinterpret_cast<PluginLoadFn>(dlsym(library.get(), "PluginLoad"));
    auto create =
        reinterpret_cast<CreatePluginObjectFn>(dlsym(library.get(), "CreatePluginObject"));
    auto remove =
        reinterpret_cast<DeletePluginObjectFn>(dlsym(library.get(), "DeletePluginObject"));
    auto handler =
        reinterpret_cast<PluginObjectHandlerFn>(dlsym(library.get(), "PluginObjectHandler"));
    ASSERT_TRUE(getInfo && load && create && remove && handler);

    PluginInfo info{};
    info.size = sizeof info;
    int32_t status = 0;
    getInfo(&info, &status);
    EXPECT_EQ(status, kPluginStatusOk);
    EXPECT_STREQ(info.className, "IrvakSystemDevice");
    EXPECT_EQ(std::string(info.typeId), GetParam());
    EXPECT_EQ(std::string(info.displayName), Expected("DisplayName"));
    EXPECT_STREQ(info.version, "1.0");
    EXPECT_EQ(info.typeCode, std::stoul(Expected("TypeCode"), nullptr, 16));

    load();
    int32_t index = create();
    ASSERT_GE(index, 0);
    EXPECT_EQ(AskText(handler, index, kPluginRequestListCommands, 0), Expected("Commands0"));
    EXPECT_EQ(AskText(handler, index, kPluginRequestListCommands, 1), Expected("Commands1"));
    EXPECT_EQ(AskText(handler, index, kPluginRequestListCommands, 2), Expected("Commands2"));
    std::string names = Expected("Names");
    for (size_t bar = names.find('|'); bar != std::string::npos; bar = names.find('|', bar)) {
        names.replace(bar, 1, "\r\n");
    }
    EXPECT_EQ(AskText(handler, index, kPluginRequestListNames, 0), names);
    const std::string tabs = Expected("Tabs", "<not checked>");
    if (tabs != "<not checked>") {
        EXPECT_EQ(TabCaptions(handler, index), tabs);
    }
    remove(index);

    EXPECT_EQ(ExportedNames(ModulePath(GetParam())),
              (std::set<std::string>{"CreatePluginObject", "DeletePluginObject", "GetPluginInfo",
                                     "PluginLoad", "PluginObjectHandler", "PluginUnload"}));
}

INSTANTIATE_TEST_SUITE_P(Modules, PluginProbe, testing::ValuesIn(ExpectedTypeIds()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(PluginProbeSet, EveryBuiltModuleHasItsExpectations) {
    std::vector<std::string> modules;
    ASSERT_TRUE(FindFiles(IRVAK_PLUGIN_DIR, "*.so", modules, false));
    std::set<std::string> built;
    for (const std::string& module : modules) {
        built.insert(module.substr(0, module.size() - 3));
    }
    std::vector<std::string> expected = ExpectedTypeIds();
    EXPECT_EQ(built, std::set<std::string>(expected.begin(), expected.end()));
}

}  // namespace
