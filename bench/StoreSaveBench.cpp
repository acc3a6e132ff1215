// One save of the whole object store: the peak memory it adds above the loaded store and its
// time, for stores of 10,000 and 60,000 objects of real types (as in StoreBench.cpp), in UTF-8 and
// in windows-1251 side by side; and the printing of the document alone, without the file. Each save
// runs in a fresh process that has loaded the store, so that no heap the previous save left behind
// hides what a save takes: the process's peak resident memory is reset after the load
// (/proc/self/clear_refs), and the save's peak is the rise of that peak above what was resident
// before it.
// "--child <folder> <object id>" loads the folder's store, saves one object and prints its
// seconds and the bytes it added.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QtGlobal>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "RealStore.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

constexpr int kChildLimitMs = 600000;
constexpr double kMiB = 1024.0 * 1024.0;

using Clock = std::chrono::steady_clock;

// Makes the peak resident memory the memory resident now.
bool ResetPeak() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0) {
        ::close(fd);
    }
    return reset;
}

// Reads a store whatever its size.
const WholeFileBounds kAnySize{SIZE_MAX, SIZE_MAX};

// A sink that only counts what it is given.
class CCountingSink : public CPieceSink {
public:
    size_t Count() const { return count_; }

private:
    bool Deliver(std::string_view block) override {
        count_ += block.size();
        return true;
    }

    size_t count_ = 0;
};

int RunChild(const std::string& folder, int objectId) {
    ScopedLogFolder logFolder(folder);
    CHeadlessDeviceUserInterface ui;
    auto helper =
        std::make_unique<CDeviceHelper>(ui, CDeviceHelper::Folders{folder, IRVAK_PLUGIN_DIR});
    helper->LoadStore();
    CDeviceObject* object = helper->FindObject(objectId);
    if (object == nullptr || !ResetPeak()) {
        std::_Exit(1);
    }
    const double resident = bench::StatusBytes("VmRSS");
    const auto start = Clock::now();
    if (!helper->SaveObject(object)) {
        std::_Exit(1);
    }
    const double seconds = bench::SecondsSince(start);
    const double added = bench::StatusBytes("VmHWM") - resident;
    std::printf("%.9f %.0f\n", seconds, added);
    std::fflush(stdout);
    std::_Exit(0);
}

// The store of `shape` in `folder`, UTF-8 as the program writes a new one, and a copy of it in
// `cp1251Folder` whose declaration names windows-1251.
bool MakeStores(const testsupport::RealStoreShape& shape, const std::string& folder,
                const std::string& cp1251Folder) {
    if (!testsupport::WriteRealStore(folder, IRVAK_PLUGIN_DIR, shape)) {
        std::fprintf(stderr, "cannot make the store from %s\n", IRVAK_PLUGIN_DIR);
        return false;
    }
    std::string text;
    if (!ReadWholeFile(JoinPath(folder, CDeviceHelper::kStoreFileName), text, 0, SIZE_MAX)) {
        return false;
    }
    text.replace(0, text.find('\n'), "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>");
    return WriteFileAtomically(JoinPath(cp1251Folder, CDeviceHelper::kStoreFileName),
                               Utf8ToCp1251(text));
}

void Measure(const testsupport::RealStoreShape& shape, int rounds) {
    testsupport::TempFolder utf8;
    testsupport::TempFolder cp1251;
    bench::PrintHeader("a store of " + std::to_string(shape.ObjectCount()) + " objects");
    if (!MakeStores(shape, utf8.Path(), cp1251.Path())) {
        std::fprintf(stderr, "cannot make the stores\n");
        return;
    }
    std::string bytes;
    ReadWholeFile(JoinPath(utf8.Path(), CDeviceHelper::kStoreFileName), bytes, 0, SIZE_MAX);
    std::printf("store: %zu objects, %.1f MB\n", shape.ObjectCount(), bytes.size() / 1e6);
    int round = 0;
    std::vector<double> utf8Peaks;
    std::vector<double> cp1251Peaks;
    auto save = [&](const std::string& folder, std::vector<double>& peaks) {
        return [&, folder]() -> std::optional<double> {
            const int id = 1 + (round++ * 7919) % static_cast<int>(shape.ObjectCount());
            const auto values =
                bench::RunSelfNumbers({"--child", folder, std::to_string(id)}, kChildLimitMs);
            if (!values || values->size() != 2) {
                return std::nullopt;
            }
            peaks.push_back((*values)[1]);
            return (*values)[0];
        };
    };
    const bench::Pair times = bench::RunInterleaved(rounds, save(cp1251.Path(), cp1251Peaks),
                                                    save(utf8.Path(), utf8Peaks));
    bench::PrintPair("one save (SaveObject), " + std::to_string(shape.ObjectCount()) + " objects",
                     "windows-1251", "UTF-8", times, "ms", 1000);
    // The printing alone, warm, into a sink that only counts: what the encoding costs above the
    // file's writes.
    CXmlHelper utf8Document;
    CXmlHelper cp1251Document;
    utf8Document.LoadXmlFile(JoinPath(utf8.Path(), CDeviceHelper::kStoreFileName), kAnySize);
    cp1251Document.LoadXmlFile(JoinPath(cp1251.Path(), CDeviceHelper::kStoreFileName), kAnySize);
    auto print = [](const CXmlHelper& document) {
        return [&document]() -> std::optional<double> {
            CCountingSink sink;
            const auto start = Clock::now();
            document.Print(sink);
            sink.Flush();
            const double seconds = bench::SecondsSince(start);
            return sink.Count() > 0 ? std::optional<double>(seconds) : std::nullopt;
        };
    };
    const bench::Pair printing =
        bench::RunInterleaved(rounds * 5, print(cp1251Document), print(utf8Document));
    bench::PrintPair("the printing alone, " + std::to_string(shape.ObjectCount()) + " objects",
                     "windows-1251", "UTF-8", printing, "ms", 1000);
    bench::Pair peaks;
    peaks.ours = cp1251Peaks;
    peaks.baseline = utf8Peaks;
    if (peaks.ours.size() == peaks.baseline.size()) {
        bench::PrintPair(
            "peak memory a save adds, " + std::to_string(shape.ObjectCount()) + " objects",
            "windows-1251", "UTF-8", peaks, "MiB", 1 / kMiB);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // As the program starts.
    KeepLargeBlocksInHeap();
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv[2], std::atoi(argv[3]));
    }
    std::printf("Qt %s\n", qVersion());
    const int rounds = bench::RoundsFromArguments(argc, argv, 6);
    testsupport::TempFolder logs;
    ScopedLogFolder logFolder(logs.Path());
    Measure({1000, 8}, rounds);
    Measure({6000, 8}, rounds);
    return 0;
}
