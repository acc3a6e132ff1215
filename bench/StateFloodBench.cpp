// The window under a flood of the station server's state events (build/bench/state_flood_bench).
// A station server simulator, in a process of its own on 127.0.0.1, pushes device-state events
// through the real RV_ServerClientLib.so and the station adapter into the main window (offscreen)
// on a store of 1,000 transmitters of real types, each with a partition and 8 panels: first
// 20,000 events a second for 60 seconds, then a burst of 100,000 in one write. Event number k
// names transmitter k % 1000 + 1 and raises its object's alarm when k / 1000 is even, ends it
// when odd. Measured, beside each goal:
//  - how long a call posted to the GUI thread every 10 ms waits until it runs (at most 100 ms);
//  - how long after the server's last event the tree shows every transmitter's last state (at
//    most 1 second);
//  - the resident memory before the flood and after each part (within 10 MiB of before).
// Options: --rate N, --seconds N, --burst N, --transmitters N.
//
// "--server <transmitters>" is the simulator's process: it prints its port, then takes commands
// on its standard input, "flood <rate> <seconds>" and "burst <count>", each answered by the
// number of events sent and the seconds that took, and ends at the end of its input.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "GuiProbe.h"
#include "RealStore.h"
#include "ScopedLogFolder.h"
#include "SelfProcess.h"
#include "StationRecords.h"
#include "StationServerSim.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "base/LogFile.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kServerMode = "--server";
constexpr const char* kUser = "operator";
constexpr const char* kPassword = "secret";
constexpr int64_t kObjectBase = 100000;
constexpr double kMiB = 1024.0 * 1024.0;

// The goals.
constexpr double kMaxCallWaitMs = 100;
constexpr double kMaxSettleSeconds = 1;
constexpr double kMaxMemoryGrowthMiB = 10;

// Time the tree may take to show the last states before the run counts as failed.
constexpr auto kSettleLimit = 60s;
// Quiet time before each memory figure, so that what is freed is freed.
constexpr auto kQuietTime = 2s;
constexpr auto kProbeInterval = 10ms;

struct Options {
    double rate = 20000;
    double seconds = 60;
    int burst = 100000;
    int transmitters = 1000;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int n = 1; n + 1 < argc; n += 2) {
        const std::string name = argv[n];
        const double value = std::strtod(argv[n + 1], nullptr);
        if (name == "--rate") {
            options.rate = value;
        } else if (name == "--seconds") {
            options.seconds = value;
        } else if (name == "--burst") {
            options.burst = static_cast<int>(value);
        } else if (name == "--transmitters") {
            options.transmitters = std::max(1, static_cast<int>(value));
        }
    }
    return options;
}

// Whether event number k raises the alarm of its transmitter.
bool RaisesAlarm(uint64_t k, int transmitters) {
    return (k / static_cast<uint64_t>(transmitters)) % 2 == 0;
}

// ---- The server's process ----

stationsim::DataSet MakeDataSet(const std::vector<bool>& alarms) {
    stationsim::DataSet data;
    for (int t = 1; t <= static_cast<int>(alarms.size()); ++t) {
        data.devices.push_back(stationtest::ServerDevice(t, t));
        data.objects.push_back(stationtest::ServerObject(
            kObjectBase + t, t, alarms[static_cast<size_t>(t - 1)] ? stationtest::kAlarm : 0));
    }
    return data;
}

// The server pushes the events and keeps its own lists as they tell, as a real server would.
class FloodServer {
public:
    explicit FloodServer(int transmitters)
        : alarms_(static_cast<size_t>(transmitters), false), server_(kUser, kPassword) {
        server_.SetDataSet(MakeDataSet(alarms_));
    }
    bool Start() { return server_.Start(); }
    uint16_t GetPort() const { return server_.GetPort(); }

    // Sends `rate` events a second for `seconds`, in batches every millisecond; the seconds it
    // took (more when the client reads more slowly).
    double Flood(double rate, double seconds, uint64_t& sent) {
        const uint64_t total = static_cast<uint64_t>(rate * seconds);
        const auto start = Clock::now();
        sent = 0;
        while (sent < total) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const uint64_t due = std::min(total, static_cast<uint64_t>(rate * elapsed));
            if (due > sent) {
                server_.SendPushes(stationtest::kPushEvent, Bodies(due - sent));
                sent = due;
            }
            std::this_thread::sleep_for(1ms);
        }
        return Finish(start);
    }
    // Sends `count` events in one write; the seconds it took.
    double Burst(int count, uint64_t& sent) {
        const std::vector<stationsim::Bytes> bodies = Bodies(static_cast<uint64_t>(count));
        const auto start = Clock::now();
        server_.SendPushes(stationtest::kPushEvent, bodies);
        sent = bodies.size();
        return Finish(start);
    }

private:
    std::vector<stationsim::Bytes> Bodies(uint64_t count) {
        const int transmitters = static_cast<int>(alarms_.size());
        std::vector<stationsim::Bytes> bodies;
        bodies.reserve(count);
        for (uint64_t n = 0; n < count; ++n, ++next_) {
            const int t = static_cast<int>(next_ % static_cast<uint64_t>(transmitters)) + 1;
            const bool alarm = RaisesAlarm(next_, transmitters);
            alarms_[static_cast<size_t>(t - 1)] = alarm;
            bodies.push_back(stationtest::Event(2, 4, t)
                                 .Set("ObjectID", kObjectBase + t)
                                 .Set("ObjectState", alarm ? stationtest::kAlarm : 0)
                                 .Encode());
        }
        return bodies;
    }
    double Finish(Clock::time_point start) {
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        server_.SetDataSet(MakeDataSet(alarms_));
        return took;
    }

    std::vector<bool> alarms_;
    uint64_t next_ = 0;
    stationsim::CStationServerSim server_;
};

int RunServer(int transmitters) {
    FloodServer server(transmitters);
    if (!server.Start()) {
        return 1;
    }
    std::printf("%u\n", server.GetPort());
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        uint64_t sent = 0;
        double took = 0;
        if (command == "flood") {
            double rate = 0;
            double seconds = 0;
            words >> rate >> seconds;
            took = server.Flood(rate, seconds, sent);
        } else if (command == "burst") {
            int count = 0;
            words >> count;
            took = server.Burst(count, sent);
        }
        std::printf("%llu %.3f\n", static_cast<unsigned long long>(sent), took);
        std::fflush(stdout);
    }
    return 0;
}

// ---- The program's process ----

// The server states the tree shows, by DeviceID (index 0 unused); read on the GUI thread.
std::vector<int> ShownStates(CMainFrame& frame, int transmitters) {
    std::vector<int> states(static_cast<size_t>(transmitters) + 1, -1);
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            CDeviceTree* tree = frame.GetTree();
            for (int n = 0; n < tree->topLevelItemCount(); ++n) {
                const QTreeWidgetItem* item = tree->topLevelItem(n);
                const CDeviceObject* object = tree->GetItemObject(item);
                const int32_t id = object != nullptr ? object->GetDeviceID() : 0;
                if (id >= 1 && id <= transmitters) {
                    // A transmitter's image is its server state.
                    states[static_cast<size_t>(id)] = CDeviceTree::GetItemImage(item);
                }
            }
        },
        Qt::BlockingQueuedConnection);
    return states;
}

// The states after `total` events: 1 for a known device, 2 while its object is in alarm.
std::vector<int> ExpectedStates(uint64_t total, int transmitters) {
    std::vector<int> states(static_cast<size_t>(transmitters) + 1, 1);
    states[0] = -1;
    const uint64_t count = static_cast<uint64_t>(transmitters);
    for (uint64_t k = total > count ? total - count : 0; k < total; ++k) {
        states[k % count + 1] = RaisesAlarm(k, transmitters) ? 2 : 1;
    }
    return states;
}

// Seconds until the tree shows the states, or a negative number when it did not in time.
double SettleSeconds(CMainFrame& frame, const std::vector<int>& expected, int transmitters) {
    const auto start = Clock::now();
    while (Clock::now() - start < kSettleLimit) {
        if (ShownStates(frame, transmitters) == expected) {
            return bench::SecondsSince(start);
        }
        std::this_thread::sleep_for(5ms);
    }
    return -1;
}

size_t CountLines(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

struct PartResult {
    std::string name;
    uint64_t sent = 0;
    double sendSeconds = 0;
    double settleSeconds = -1;
    std::vector<double> waits;  // of the calls posted from the part's start until settled
    double guiCpuSeconds = 0;
    double residentAfter = 0;
    // Lines of the station library's log: event queues and push queues dropped.
    size_t eventDrops = 0;
    size_t pushDrops = 0;
};

// Counts the lines of drops that the station library's log got since the last call.
class LibraryLog {
public:
    explicit LibraryLog(std::string path)
        : path_(std::move(path)), seen_(bench::FileText(path_).size()) {}
    void CountNew(PartResult& part) {
        const std::string text = bench::FileText(path_);
        const std::string added = text.size() >= seen_ ? text.substr(seen_) : text;
        seen_ = text.size();
        part.eventDrops = CountLines(added, "EVENT QUEUE FULL");
        part.pushDrops = CountLines(added, "PUSH QUEUE FULL");
    }

private:
    const std::string path_;
    size_t seen_;
};

void PrintPart(const PartResult& part, double residentBefore) {
    std::printf("%s: %llu events in %.2f s (%.0f a second)\n", part.name.c_str(),
                static_cast<unsigned long long>(part.sent), part.sendSeconds,
                part.sendSeconds > 0 ? static_cast<double>(part.sent) / part.sendSeconds : 0.0);
    bench::PrintCallWaits(part.waits, kMaxCallWaitMs);
    std::printf("  GUI thread busy: %.1f s of CPU\n", part.guiCpuSeconds);
    if (part.settleSeconds < 0) {
        std::printf("  tree: NOT showing every last state after %lld s\n",
                    static_cast<long long>(kSettleLimit.count()));
    } else {
        std::printf("  tree shows every last state %.3f s after the last event (goal: %.0f s)\n",
                    part.settleSeconds, kMaxSettleSeconds);
    }
    std::printf("  resident memory %.1f MiB, %+.1f MiB from before the flood (goal: within %.0f)\n",
                part.residentAfter / kMiB, (part.residentAfter - residentBefore) / kMiB,
                kMaxMemoryGrowthMiB);
    std::printf("  station library: the event queue dropped %zu times, the push queue %zu times\n",
                part.eventDrops, part.pushDrops);
}

int RunProgram(const Options& options) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    LibraryLog libraryLog(JoinPath(CLogFile::DefaultFolder(), "RV_ServerClientLib.log"));
    testsupport::TempFolder folder;
    ScopedLogFolder logs(folder.Path());
    if (!testsupport::WriteRealStore(folder.Path(), IRVAK_PLUGIN_DIR, {options.transmitters, 8})) {
        std::fprintf(stderr, "the store could not be made (are the plug-ins built?)\n");
        return 1;
    }
    bench::SelfProcess server;
    const int port = server.Start({kServerMode, std::to_string(options.transmitters)})
                         ? std::atoi(server.ReadLine().c_str())
                         : 0;
    if (port <= 0) {
        std::fprintf(stderr, "the station server simulator did not start\n");
        return 1;
    }

    int argc = 1;
    char name[] = "state_flood_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    CMainFrame::Options frameOptions;
    frameOptions.folders = {folder.Path(), IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    frameOptions.stationLibraries = IRVAK_OUTPUT_DIR;
    auto frame = std::make_unique<CMainFrame>(frameOptions);
    frame->show();
    if (frame->ConnectToServer({"127.0.0.1", port, kUser, kPassword}) !=
        CStationConnection::Result::kConnected) {
        std::fprintf(stderr, "no connection to the station server simulator\n");
        return 1;
    }

    bench::PrintHeader("The window under a flood of station state events");
    std::printf(
        "%d transmitters (%zu objects); the goals: a posted call waits at most %.0f ms, the "
        "tree shows the last states within %.0f s, memory within %.0f MiB\n",
        options.transmitters, testsupport::RealStoreShape{options.transmitters, 8}.ObjectCount(),
        kMaxCallWaitMs, kMaxSettleSeconds, kMaxMemoryGrowthMiB);
    std::fflush(stdout);

    bench::GuiProbe probe(kProbeInterval, kSettleLimit);
    double residentBefore = 0;
    std::vector<PartResult> parts;
    bool failed = false;
    std::thread scenario([&] {
        uint64_t total = 0;
        if (SettleSeconds(*frame, ExpectedStates(0, options.transmitters), options.transmitters) <
            0) {
            failed = true;
        } else {
            std::this_thread::sleep_for(kQuietTime);
            residentBefore = bench::StatusBytes("VmRSS");
            probe.Start();
            const std::string commands[] = {
                "flood " + std::to_string(options.rate) + " " + std::to_string(options.seconds),
                "burst " + std::to_string(options.burst)};
            const char* names[] = {"flood", "burst"};
            for (int n = 0; n < 2 && !failed; ++n) {
                PartResult part;
                part.name = names[n];
                const auto start = Clock::now();
                const double cpuStart = bench::GuiThreadCpuSeconds();
                server.Send(commands[n]);
                std::istringstream answer(server.ReadLine());
                unsigned long long sent = 0;
                answer >> sent >> part.sendSeconds;
                part.sent = sent;
                total += sent;
                part.settleSeconds = SettleSeconds(
                    *frame, ExpectedStates(total, options.transmitters), options.transmitters);
                part.guiCpuSeconds = bench::GuiThreadCpuSeconds() - cpuStart;
                part.waits = probe.Between(start, Clock::now());
                failed = part.settleSeconds < 0;
                std::this_thread::sleep_for(kQuietTime);
                part.residentAfter = bench::StatusBytes("VmRSS");
                libraryLog.CountNew(part);
                parts.push_back(part);
            }
            probe.Stop();
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QApplication::exec();
    scenario.join();
    frame.reset();

    std::printf("resident memory before the flood: %.1f MiB\n", residentBefore / kMiB);
    for (const PartResult& part : parts) {
        PrintPart(part, residentBefore);
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kServerMode) == 0) {
        return RunServer(std::max(1, std::atoi(argv[2])));
    }
    // The heap as the program's main sets it up.
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    return RunProgram(ReadOptions(argc, argv));
}
