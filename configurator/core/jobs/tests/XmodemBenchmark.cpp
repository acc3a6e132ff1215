// Wall time of an XMODEM-CRC upload of a 256 KiB body to lrzsz's rx on a pseudo-terminal: the
// firmware job through the Port channel, side by side with lrzsz's sx sending the same file to
// the same kind of rx. Each run ends when rx has taken the file and ended; rx itself waits about
// a second after EOT before it ends, in both runs. rx starts when the sender waits for it. rx
// empties its input after each acknowledgement, which now and then swallows the next block and
// costs both senders rx's 5-second wait before it asks again; the job waits 7 s for an answer
// here so that it gets there too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BootLoaderSession.h"
#include "FirmwareImage.h"
#include "JobRunner.h"
#include "LrzszPeer.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "UploadOnlyHost.h"
#include "base/FileHelpers.h"
#include "jobs/LoadSoftwareProcessor.h"
#include "protocol/Connector.h"

namespace {

constexpr size_t kBodySize = 256 * 1024;
constexpr int kRxLimitMs = 120000;

const std::vector<uint8_t>& Firmware() {
    static const std::vector<uint8_t> file = [] {
        devsim::FirmwareImageSpec spec;
        spec.body = devsim::MakeFirmwareBody(kBodySize);
        return devsim::MakeFirmwareFile(spec);
    }();
    return file;
}

// The file rx wrote must be the firmware padded to whole blocks with 0xFF.
bool ReceivedWhole(const testsupport::TempFolder& folder) {
    std::string bytes;
    if (!ReadWholeFile(JoinPath(folder.Path(), "received.bin"), bytes)) {
        return false;
    }
    std::vector<uint8_t> expected = Firmware();
    expected.resize((expected.size() + 127) / 128 * 128, 0xFF);
    return std::vector<uint8_t>(bytes.begin(), bytes.end()) == expected;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_XmodemToRx_Job(benchmark::State& state) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    for (auto _ : state) {
        std::remove(JoinPath(folder.Path(), "received.bin").c_str());
        const auto start = std::chrono::steady_clock::now();
        LrzszPeer rx(folder.Path());
        ChannelTimings timings;
        timings.softAnswerMs = 7000;
        timings.softFinalAnswerMs = 10;
        BootLoaderSession session(rx.Path(), timings);
        CConnector& connector = session.connector;
        CUploadOnlyHost host(connector);
        CLoadSoftwareProcessor job(host, Firmware(), false);
        job.SetBlockSize(0);
        bool ended = false;
        double seconds = 0;
        std::thread watcher;
        RunJobCollecting(
            job, connector,
            [&](const std::string& line) {
                if (line == "0|-1|Синхронизация ..." && !watcher.joinable() &&
                    rx.Run({"rx", "-c", "-b", "-q", "received.bin"})) {
                    watcher = std::thread([&] {
                        ended = rx.Finish(kRxLimitMs);
                        seconds = Seconds(start);
                        CancelJob(connector);  // rx gives no final answer
                    });
                }
            },
            kRxLimitMs);
        if (watcher.joinable()) {
            watcher.join();
        }
        state.SetIterationTime(seconds);
        if (!ended || !ReceivedWhole(folder)) {
            state.SkipWithError("rx did not receive the whole file");
            break;
        }
    }
}
BENCHMARK(BM_XmodemToRx_Job)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XmodemToRx_Sx(benchmark::State& state) {
    testsupport::TempFolder folder;
    const std::string source = JoinPath(folder.Path(), "firmware.sbin");
    const std::vector<uint8_t>& file = Firmware();
    if (!WriteFileAtomically(source, std::string(file.begin(), file.end()))) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        std::remove(JoinPath(folder.Path(), "received.bin").c_str());
        const auto start = std::chrono::steady_clock::now();
        LrzszPeer rx(folder.Path());
        if (!rx.RunOnTerminal({"sx", "-b", "-q", "firmware.sbin"}) ||
            !rx.Run({"rx", "-c", "-b", "-q", "received.bin"})) {
            state.SkipWithError("lrzsz's rx or sx cannot start");
            break;
        }
        const bool ended = rx.Finish(kRxLimitMs);
        state.SetIterationTime(Seconds(start));
        if (!ended || !ReceivedWhole(folder)) {
            state.SkipWithError("rx did not receive the whole file");
            break;
        }
    }
}
BENCHMARK(BM_XmodemToRx_Sx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
