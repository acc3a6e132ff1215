// The program's start-up and the server-state refresh (build/bench/program_bench), on the 52
// delivered plug-ins and a store of 10,000 objects: 1,000 "SPI.Irvak.R6" transmitters, each with
// one "PAR.Irvak.R6" partition and 8 "PKP.Irvak.R6" panels, every object with all its default
// parameters.
//
//  - Startup: a fresh process (this program run again with --startup-child) from its start to
//    the first paint of the filled tree; the goal is 1 second. Beside it, in the same run,
//    StoreLoadAlone: a fresh process that only loads the plug-ins and the store, as the
//    program's device helper does at start-up (--store-child): the part of the start-up that
//    lies in the engine.
//  - UpdateDeviceState: CMainFrame::UpdateDeviceState(-1) over the objects with the tree
//    brought up to date, without a server session and with one to the station server simulator
//    that knows every transmitter.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RealStore.h"
#include "StationServerSim.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"
#include "devices/XmlHelper.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"

extern char** environ;

namespace {

constexpr int kTransmitters = 1000;
constexpr int kPanelsPerPartition = 8;
constexpr int kObjects = kTransmitters * (2 + kPanelsPerPartition);
constexpr const char* kStartupChild = "--startup-child";
constexpr const char* kStoreChild = "--store-child";

CMainFrame::Options FrameOptions(const std::string& folder) {
    CMainFrame::Options options;
    options.folders = {folder, IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    options.stationLibraries = IRVAK_OUTPUT_DIR;
    return options;
}

// Writes the store into the folder; false when the plug-ins are missing.
bool WriteStore(const std::string& folder) {
    return testsupport::WriteRealStore(folder, IRVAK_PLUGIN_DIR,
                                       {kTransmitters, kPanelsPerPartition});
}

struct Store {
    testsupport::TempFolder folder;
    bool written = WriteStore(folder.Path());
};

Store& SharedStore() {
    static Store store;
    return store;
}

// ---- The child: start the program's window and report when the tree is first painted ----

class FirstPaint : public QObject {
public:
    FirstPaint(CMainFrame& frame) : frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QMetaObject::invokeMethod(
                &frame_,
                [this] {
                    const int roots = frame_.GetTree()->topLevelItemCount();
                    std::printf("%d %zu\n", roots, frame_.GetDeviceHelper().GetObjects().size());
                    std::fflush(stdout);
                    // The measurement ends here; the process needs no orderly end.
                    _exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& frame_;
    bool reported_ = false;
};

int RunStoreChild(const std::string& folder) {
    CHeadlessDeviceUserInterface ui;
    CDeviceHelper helper(ui, {folder, IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR});
    helper.LoadStore();
    std::printf("0 %zu\n", helper.GetObjects().size());
    std::fflush(stdout);
    _exit(0);
}

int RunStartupChild(int argc, char** argv, const std::string& folder) {
    QApplication application(argc, argv);
    CMainFrame frame(FrameOptions(folder));
    FirstPaint watcher(frame);
    frame.GetTree()->viewport()->installEventFilter(&watcher);
    frame.show();
    return QApplication::exec();
}

// ---- The benchmarks ----

std::string SelfPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Runs this program again in a child mode on the store and times it until it reports.
void TimeChild(benchmark::State& state, const char* mode) {
    Store& store = SharedStore();
    if (!store.written) {
        state.SkipWithError("the store could not be made (are the plug-ins built?)");
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string self = SelfPath();
    const std::string folder = store.folder.Path();
    int roots = 0;
    size_t objects = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        char* childArgv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                             const_cast<char*>(folder.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, self.c_str(), &actions, nullptr, childArgv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        char line[64] = {};
        FILE* answer = fdopen(pipeFds[0], "r");
        const bool read = spawned == 0 && std::fgets(line, sizeof line, answer) != nullptr;
        const auto end = std::chrono::steady_clock::now();
        std::fclose(answer);
        if (spawned == 0) {
            waitpid(child, nullptr, 0);
        }
        if (!read || std::sscanf(line, "%d %zu", &roots, &objects) != 2 ||
            objects != static_cast<size_t>(kObjects)) {
            state.SkipWithError("the child did not load the whole store");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["transmitters"] = roots;
}

void Startup(benchmark::State& state) {
    TimeChild(state, kStartupChild);
    state.counters["goal_s"] = 1.0;
}
BENCHMARK(Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void StoreLoadAlone(benchmark::State& state) {
    TimeChild(state, kStoreChild);
}
BENCHMARK(StoreLoadAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A window on the store, once per process.
struct Window {
    std::unique_ptr<CMainFrame> frame;
    explicit Window(const std::string& folder)
        : frame(std::make_unique<CMainFrame>(FrameOptions(folder))) {}
};

void RefreshStates(benchmark::State& state, CMainFrame& frame) {
    for (auto _ : state) {
        frame.UpdateDeviceState(-1);
        QApplication::processEvents();  // the changed items are shown
    }
    state.counters["objects"] = static_cast<double>(frame.GetDeviceHelper().GetObjects().size());
}

void UpdateDeviceStateWithoutServer(benchmark::State& state) {
    Store& store = SharedStore();
    if (!store.written) {
        state.SkipWithError("the store could not be made");
        return;
    }
    Window window(store.folder.Path());
    RefreshStates(state, *window.frame);
}
BENCHMARK(UpdateDeviceStateWithoutServer)->Unit(benchmark::kMillisecond);

void UpdateDeviceStateWithServer(benchmark::State& state) {
    Store& store = SharedStore();
    if (!store.written) {
        state.SkipWithError("the store could not be made");
        return;
    }
    // The server knows every transmitter; every other one has an object in alarm.
    stationsim::DataSet data;
    for (int n = 1; n <= kTransmitters; ++n) {
        data.devices.push_back(
            stationsim::SimRecord(stationsim::RecordKind::Device).Set("ID", n).Set("Number", n));
        data.objects.push_back(stationsim::SimRecord(stationsim::RecordKind::Object)
                                   .Set("ID", 10000 + n)
                                   .Set("Number", n)
                                   .Set("DeviceID", n)
                                   .SetText("Settings", "Timer.2=30")
                                   .Set("State", n % 2 == 0 ? 0x1000000 : 0));
    }
    stationsim::CStationServerSim server("operator", "secret");
    server.SetDataSet(data);
    if (!server.Start()) {
        state.SkipWithError("the station server simulator did not start");
        return;
    }
    Window window(store.folder.Path());
    if (window.frame->ConnectToServer({"127.0.0.1", server.GetPort(), "operator", "secret"}) !=
        CStationConnection::Result::kConnected) {
        state.SkipWithError("no connection to the station server simulator");
        return;
    }
    QApplication::processEvents();  // the first refresh after the login
    RefreshStates(state, *window.frame);
    window.frame.reset();
    server.Stop();
}
BENCHMARK(UpdateDeviceStateWithServer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 &&
        (std::strcmp(argv[1], kStartupChild) == 0 || std::strcmp(argv[1], kStoreChild) == 0)) {
        RestartWithHugePageHeap(argv);  // as the program's main does
        KeepLargeBlocksInHeap();
    }
    if (argc == 3 && std::strcmp(argv[1], kStartupChild) == 0) {
        return RunStartupChild(argc, argv, argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], kStoreChild) == 0) {
        return RunStoreChild(argv[2]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
