// Loading the delivered plug-ins, first in a fresh process as at start-up: the plug-in host's
// LoadAll (each library opened, its six entry points bound, PluginLoad called and its identity
// checked) beside a bare dlopen of the same files.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QtGlobal>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "ChildProcess.h"
#include "base/FileHelpers.h"
#include "host/ObjectModuleManager.h"

namespace {

constexpr int kChildLimitMs = 60000;

std::vector<std::string> PluginFiles() {
    std::vector<std::string> paths;
    FindFiles(IRVAK_PLUGIN_DIR, "*.so", paths, true);
    return paths;
}

int RunChild(const std::string& mode) {
    const std::vector<std::string> paths = PluginFiles();
    const auto start = std::chrono::steady_clock::now();
    size_t loaded = 0;
    if (mode == "host") {
        // Never destroyed: the program keeps its plug-ins until it ends.
        static CObjectModuleManager manager(IRVAK_PLUGIN_CLASS_NAME, IRVAK_PLUGIN_DIR);
        manager.LoadAll();
        loaded = manager.GetModuleCount();
    } else {
        for (const std::string& path : paths) {
            loaded += dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr ? 1 : 0;
        }
    }
    const double seconds = bench::SecondsSince(start);
    std::printf("%.9f %zu\n", seconds, loaded);
    std::fflush(stdout);
    std::_Exit(loaded == paths.size() && loaded > 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv[2]);
    }
    std::printf("Qt %s, %zu plug-ins in %s\n", qVersion(), PluginFiles().size(), IRVAK_PLUGIN_DIR);
    const int rounds = bench::RoundsFromArguments(argc, argv, 20);
    bench::PrintHeader("plug-ins, first in a fresh process");
    bench::Pair pair = bench::RunInterleaved(
        rounds,
        [] {
            return bench::RunSelf({"--child", "host"}, kChildLimitMs);
        },
        [] {
            return bench::RunSelf({"--child", "dlopen"}, kChildLimitMs);
        });
    bench::PrintPair("plug-ins loaded", "CObjectModuleManager::LoadAll", "bare dlopen", pair, "ms",
                     1000);
    return 0;
}
