// The object store at start-up: 10,000 objects of real types (1,000 transmitters "SPI.Irvak.R6",
// each with one partition "PAR.Irvak.R6" and eight control panels "PKP.Irvak.R6", every parameter
// at its default) loaded by CDeviceHelper::LoadStore, beside a bare TinyXML parse of the same file.
//  - first load: each side in a fresh process, as at start-up (a warm heap makes whatever runs
//    second look cheaper);
//  - warm: both again and again in one process;
//  - one save of the whole store beside a bare print, write, fsync and rename of the document.
// "--make <folder>" only writes the store, and "--child load <folder>" loads it once, for a
// profiler.
// The plug-ins come from the build's plug-in folder; logs go to a temporary folder.
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QtGlobal>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "ChildProcess.h"
#include "RealStore.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

constexpr int kTransmitters = 1000;
constexpr int kPanelsPerTransmitter = 8;
constexpr size_t kObjectCount = kTransmitters * (2 + kPanelsPerTransmitter);
constexpr int kChildLimitMs = 120000;

using Clock = std::chrono::steady_clock;

std::unique_ptr<CDeviceHelper> OpenHelper(CUserInterface& ui, const std::string& folder) {
    return std::make_unique<CDeviceHelper>(ui, CDeviceHelper::Folders{folder, IRVAK_PLUGIN_DIR});
}

constexpr testsupport::RealStoreShape kShape{kTransmitters, kPanelsPerTransmitter};

// Writes devices.xml into the folder.
bool MakeStore(const std::string& folder) {
    if (!testsupport::WriteRealStore(folder, IRVAK_PLUGIN_DIR, kShape)) {
        std::fprintf(stderr, "cannot make the store from %s\n", IRVAK_PLUGIN_DIR);
        return false;
    }
    return true;
}

std::string StorePath(const std::string& folder) {
    return JoinPath(folder, CDeviceHelper::kStoreFileName);
}

// ---- What one child process measures ----

double BareParse(const std::string& folder) {
    const auto start = Clock::now();
    TiXmlDocument document;
    if (!document.LoadFile(StorePath(folder).c_str()) || document.RootElement() == nullptr) {
        return -1;
    }
    return bench::SecondsSince(start);
}

double LoadStore(const std::string& folder, CUserInterface& ui,
                 std::unique_ptr<CDeviceHelper>& helper) {
    const auto start = Clock::now();
    helper = OpenHelper(ui, folder);
    helper->LoadStore();
    const double seconds = bench::SecondsSince(start);
    return helper->GetObjects().size() == kObjectCount ? seconds : -1;
}

int RunChild(const std::string& mode, const std::string& folder) {
    ScopedLogFolder logFolder(folder);  // the parent's temporary folder
    CHeadlessDeviceUserInterface ui;
    std::unique_ptr<CDeviceHelper> helper;
    const double seconds = mode == "parse" ? BareParse(folder) : LoadStore(folder, ui, helper);
    std::printf("%.9f\n", seconds);
    std::fflush(stdout);
    // The objects are not taken down: a program at start-up does not pay for that either.
    std::_Exit(seconds < 0 ? 1 : 0);
}

std::optional<double> InChild(const char* mode, const std::string& folder) {
    return bench::RunSelf({"--child", mode, folder}, kChildLimitMs);
}

}  // namespace

int main(int argc, char** argv) {
    // Every side runs with the heap threshold the program starts with; the huge-page heap, which
    // takes a restart, is measured by the program's start-up benchmark.
    KeepLargeBlocksInHeap();
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv[2], argv[3]);
    }
    // For profiling: only writes the store into an existing folder.
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        ScopedLogFolder logFolder(argv[2]);
        return MakeStore(argv[2]) ? 0 : 1;
    }
    std::printf("Qt %s\n", qVersion());
    const int rounds = bench::RoundsFromArguments(argc, argv, 10);
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    bench::PrintHeader("making the store");
    if (!MakeStore(folder.Path())) {
        std::fprintf(stderr, "cannot make the store\n");
        return 1;
    }
    std::string bytes;
    ReadWholeFile(StorePath(folder.Path()), bytes);
    std::printf("store: %zu objects, %.1f MB\n", kObjectCount, bytes.size() / 1e6);

    bench::PrintHeader("first load in a fresh process");
    bench::Pair fresh = bench::RunInterleaved(
        rounds, [&] { return InChild("load", folder.Path()); },
        [&] { return InChild("parse", folder.Path()); });
    bench::PrintPair("LoadStore, first in a fresh process", "LoadStore", "bare TinyXML parse",
                     fresh, "s", 1);

    bench::PrintHeader("warm process");
    CHeadlessDeviceUserInterface ui;
    bench::Pair warm = bench::RunInterleaved(
        rounds,
        [&]() -> std::optional<double> {
            const auto start = Clock::now();
            auto helper = OpenHelper(ui, folder.Path());
            helper->LoadStore();
            const double seconds = bench::SecondsSince(start);
            if (helper->GetObjects().size() != kObjectCount) {
                return std::nullopt;
            }
            return seconds;
        },
        [&]() -> std::optional<double> {
            const double seconds = BareParse(folder.Path());
            return seconds < 0 ? std::nullopt : std::optional<double>(seconds);
        });
    bench::PrintPair("LoadStore, again in a warm process", "LoadStore", "bare TinyXML parse", warm,
                     "s", 1);

    bench::PrintHeader("one save of the whole store");
    auto helper = OpenHelper(ui, folder.Path());
    helper->LoadStore();
    CXmlHelper document;
    document.LoadXmlFile(StorePath(folder.Path()));
    const std::string copyPath = folder.File("copy.xml");
    int round = 0;
    bench::Pair save = bench::RunInterleaved(
        rounds * 3,
        [&]() -> std::optional<double> {
            CDeviceObject* object =
                helper->FindObject(1 + (round++ % static_cast<int>(kObjectCount)));
            const auto start = Clock::now();
            if (object == nullptr || !helper->SaveObject(object)) {
                return std::nullopt;
            }
            return bench::SecondsSince(start);
        },
        [&]() -> std::optional<double> {
            const auto start = Clock::now();
            TiXmlPrinter printer;
            document.Accept(&printer);
            if (!WriteFileAtomically(copyPath, std::string_view(printer.CStr(), printer.Size()))) {
                return std::nullopt;
            }
            return bench::SecondsSince(start);
        });
    bench::PrintPair("one save of the store", "SaveObject", "bare print, write, fsync, rename",
                     save, "ms", 1000);
    return 0;
}
