// A line that goes away while a request waits for its answer (time-out 60 s): over the serial
// adapter, the modem data call and the USB report device, the time from the loss to the end of
// the request and the process's CPU seconds in that time. A request still waiting after 10 s
// is ended with "Отмена", and its figures are those of the 10 s.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "ChannelSession.h"
#include "LineCases.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "WaitLimit.h"

namespace {

constexpr int kAnswerTimeoutMs = 60000;
constexpr auto kWatchLimit = std::chrono::seconds(10);
constexpr int kSilentCode = 14;

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Round {
    double seconds = 0;     // from the loss to the end of the request (or the limit)
    double cpuSeconds = 0;  // the process's CPU time in that span
    bool ended = false;     // the request ended by itself
    std::string reason;
};

bool RunRound(const LineCase& c, Round& round) {
    auto engine = MakeEngineSilentOn(kSilentCode);
    std::unique_ptr<devsim::CLineFrontEnd> simulator = c.makeSimulator(engine);
    std::string error;
    if (!simulator->Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    CConfig config;
    std::unique_ptr<CConnectorDevice> channel = c.makeChannel(config, simulator->GetPath());
    CConnector connector;
    PrepareJob(connector, *channel, kAnswerTimeoutMs);
    if (!connector.Open()) {
        std::fprintf(stderr, "%s: the channel does not open\n", c.name);
        return false;
    }
    connector.ClearMessages();
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        CRequestPacket query;
        query.InitCommand(0, kSilentCode, connector.GetTimeout());
        connector.Transact(&query);
        ended = true;
    });
    const bool asked = testsupport::WaitUntil([&] { return HasRequest(*engine, kSilentCode); });
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    simulator->Stop();
    round.ended = asked && testsupport::WaitUntil([&] { return ended.load(); }, kWatchLimit);
    round.seconds = bench::SecondsSince(start);
    round.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    if (!round.ended) {
        PressCancel(connector, *channel);
    }
    worker.join();
    if (auto message = connector.PopMessage()) {
        round.reason = message->text;
    }
    connector.Close();
    return asked;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = bench::RoundsFromArguments(argc, argv, 3);
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    bench::PrintHeader("a line that goes away during a request");
    for (const LineCase& c : LineCases()) {
        std::vector<double> seconds;
        std::vector<double> cpu;
        int stillWaiting = 0;
        std::string reason;
        for (int i = 0; i < rounds; ++i) {
            Round round;
            if (!RunRound(c, round)) {
                return 1;
            }
            seconds.push_back(round.seconds);
            cpu.push_back(round.cpuSeconds);
            stillWaiting += round.ended ? 0 : 1;
            reason = round.reason;
        }
        std::printf("%s: %d of %d requests still waited after %lld s; reason \"%s\"\n", c.name,
                    stillWaiting, rounds, static_cast<long long>(kWatchLimit.count()),
                    reason.c_str());
        bench::PrintSingle(std::string(c.name) + ": loss to the end of the request", seconds, "ms",
                           1e3);
        bench::PrintSingle(std::string(c.name) + ": CPU seconds in that time", cpu, "ms", 1e3);
    }
    return 0;
}
