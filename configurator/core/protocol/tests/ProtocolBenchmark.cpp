// Throughput of the protocol primitives on one core, and request round trips over TCP loopback
// against the transmitter simulator.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "base/LogFile.h"
#include "protocol/Connector.h"
#include "protocol/Crc16.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/RequestPacket.h"
#include "protocol/Scrambler.h"

namespace {

// 8184 is the 8192-byte frame minus its 8-byte header.
constexpr size_t kBlock = 8184;  // the largest packet of one frame

// The fixed seed 1 gives every run the same bytes, so results can be compared between runs.
std::vector<uint8_t> RandomBytes(size_t length) {
    std::mt19937 random(1);
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

void BM_Crc16(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kBlock);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crc16(data.data(), data.size(), 0));
    }
    // Reporting the bytes per iteration lets the library show the throughput as bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Crc16);

void BM_Scramble(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kBlock);
    for (auto _ : state) {
        // The data is scrambled in place, so each iteration works on the previous iteration's
        // output. ClobberMemory keeps those writes from being optimized away.
        ScrambleBytes(static_cast<uint16_t>(data.size()), data.data(), 0x12345678);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Scramble);

void BM_Unscramble(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kBlock);
    for (auto _ : state) {
        UnscrambleBytes(static_cast<uint16_t>(data.size()), data.data(), 0x12345678);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Unscramble);

// Build one frame of the largest packet and parse it back.
void BM_FrameBuildParse(benchmark::State& state) {
    std::vector<uint8_t> data = RandomBytes(kBlock);
    CLanPacket packet;
    // The Assign result is not checked; 8184 bytes are within what one frame takes.
    packet.Assign(CLanPacket::kRequestKind, data.data(), static_cast<long>(data.size()));
    CIrvakLanPacketHelper helper;
    std::vector<uint8_t> frame(8192);
    CLanPacket parsed;
    for (auto _ : state) {
        size_t length = 0;
        // The 8192-byte buffer holds exactly one frame of kBlock bytes.
        helper.BuildFrame(packet, 0, frame.data(), frame.size(), length);
        benchmark::DoNotOptimize(helper.ParseFrame(frame.data(), length, &parsed));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_FrameBuildParse);

// One command (14) per iteration through the connector, the NET channel, the stream protocol and
// the socket to the simulator and back, with every log written.
void BM_TcpTransaction(benchmark::State& state) {
    // The temporary folder and ScopedLogFolder keep the written logs out of the normal log
    // location for the run.
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    devsim::CTcpDeviceSimulator simulator;
    std::string error;
    // If the simulator does not start, the run is skipped with its error. The port it listens on
    // is read back with GetPort.
    if (!simulator.Start(0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The session uses the device id and password key the simulator's engine expects.
    NetSession session(simulator.GetPort(), simulator.GetEngine().GetScenario().deviceId,
                       simulator.GetEngine().GetPasswordKey());
    CConnector& connector = session.connector;
    if (!connector.Open()) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        CRequestPacket packet;
        // Address 0 puts an address byte before code 14 in the payload.
        packet.InitCommand(0, 14, connector.GetTimeout());
        if (!connector.Transact(&packet)) {
            state.SkipWithError("transaction failed");
            break;
        }
        // Messages are cleared after each transaction so they do not pile up across iterations.
        connector.ClearMessages();
    }
    // kIsRate divides the iteration count by the elapsed time, which gives transactions per
    // second.
    state.counters["transactions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    connector.Close();
}
// Real time is measured because most of each iteration is spent waiting on the socket, which CPU
// time would not count.
BENCHMARK(BM_TcpTransaction)->UseRealTime();

}  // namespace

// BENCHMARK_MAIN supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
