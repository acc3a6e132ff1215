// Start-up cost of the plug-ins: load every module of a folder of 52 and create one object in
// each, as the program does before it reads its object store.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ObjectModuleManager.h"

namespace {

void LoadPluginsAndCreateObjects(benchmark::State& state) {
    for (auto _ : state) {
        auto manager =
            std::make_unique<CObjectModuleManager>(IRVAK_PLUGIN_CLASS_NAME, IRVAK_BENCH_PLUGIN_DIR);
        manager->LoadAll();
        std::vector<std::string> typeIds;
        manager->GetModuleLists(typeIds, nullptr, nullptr);
        int created = 0;
        for (const std::string& typeId : typeIds) {
            int32_t entry = -1;
            created += manager->CreateObject(typeId, "Новый модуль", "1", entry) != nullptr;
        }
        if (typeIds.size() != 52 || created != 52) {
            state.SkipWithError("the folder must hold 52 loadable plug-ins");
            break;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadPluginsAndCreateObjects)->Unit(benchmark::kMillisecond);

}  // namespace
