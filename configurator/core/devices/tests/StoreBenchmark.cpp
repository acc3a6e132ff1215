// Loading and saving an object store of 10,000 transmitters with ten parameters each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

constexpr int kObjectCount = 10000;

// Builds the devices.xml text in memory, one listitem per ID from 1 to kObjectCount. Each has nine
// identity vars and ten parameter vars named 257 to 266, whose values carry both numbers: object
// 7's var 258 holds "P.2=7".
std::string MakeStore() {
    std::string text = "<?xml version=\"1.0\" standalone=\"no\" ?>\n<list name=\"Devices\">\n";
    for (int id = 1; id <= kObjectCount; ++id) {
        const std::string n = std::to_string(id);
        text += "    <listitem ID=\"" + n + "\" Type=\"SPI.BENCH.10\">\n";
        const std::pair<const char*, std::string> identity[] = {
            {"Name", "Объект " + n}, {"DeviceID", n},     {"PID", "-1"},
            {"Address", "-1"},       {"Partition", "0"},  {"DeviceFlags", "0"},
            {"Version", "0"},        {"PhoneNumber", ""}, {"Password", "85207"}};
        for (const auto& [name, value] : identity) {
            text += std::string("        <var name=\"") + name + "\">" + value + "</var>\n";
        }
        for (int p = 1; p <= 10; ++p) {
            text += "        <var name=\"" + std::to_string(256 + p) + "\">P." + std::to_string(p) +
                    "=" + n + "</var>\n";
        }
        text += "    </listitem>\n";
    }
    return text + "</list>\n";
}

struct Store {
    testsupport::TempFolder folder;
    CHeadlessDeviceUserInterface ui;
    // The store file is written once per benchmark and shared by every helper that Open makes for
    // that run.
    Store() { folder.Write(CDeviceHelper::kStoreFileName, MakeStore()); }
    std::unique_ptr<CDeviceHelper> Open() {
        return std::make_unique<CDeviceHelper>(
            ui, CDeviceHelper::Folders{folder.Path(), IRVAK_STORE_BENCH_PLUGIN_DIR});
    }
};

void LoadStore(benchmark::State& state) {
    Store store;
    // Only the load is timed. Each round opens a fresh helper, and destroying the old one happens
    // with timing paused, so its teardown is left out of the result.
    for (auto _ : state) {
        std::unique_ptr<CDeviceHelper> helper = store.Open();
        helper->LoadStore();
        // A store that loads only partly would time the wrong work, so the run stops with an
        // error.
        if (helper->GetObjects().size() != kObjectCount) {
            state.SkipWithError("the store did not load whole");
            break;
        }
        state.PauseTiming();
        helper.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadStore)->Unit(benchmark::kMillisecond);

void SaveObject(benchmark::State& state) {
    Store store;
    std::unique_ptr<CDeviceHelper> helper = store.Open();
    helper->LoadStore();
    int round = 0;
    // Each round picks object 1 + round % kObjectCount, so the saves cycle through all objects.
    // Var 257 gets the incremented round count each time (round 0 edits object 1 to 1), so every
    // save writes a changed value.
    for (auto _ : state) {
        CDeviceObject* object = helper->FindObject(1 + round % kObjectCount);
        if (object == nullptr ||
            !object->ImportParameters("257=" + std::to_string(++round) + "\r\n") ||
            !helper->SaveObject(object)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    // Reports the store's size as saved after the last round.
    state.counters["bytes"] = static_cast<double>(store.folder.Read("devices.xml").size());
}
BENCHMARK(SaveObject)->Unit(benchmark::kMillisecond);

}  // namespace
