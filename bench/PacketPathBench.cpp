// The whole send and receive path of a packet on one core: CConnector::Transact of a command with
// 8,160 data bytes (CRC, session scramble, stream frame, frame unscramble, session unscramble,
// CRC check, result), its frame handed straight back as the device's answer by a lower device
// that only turns the frame's direction round. Beside it the limit: two scramble passes over the
// same bytes. Both in bytes of command data per second; no log is written.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "channels/StreamConnectorDevice.h"
#include "link/Protocol.h"
#include "protocol/Connector.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/RequestPacket.h"
#include "protocol/Scrambler.h"

namespace {

constexpr size_t kDataLength = 8160;
constexpr int kPacketsPerRound = 4000;

// Hands every frame written back to the protocol as a frame from the device, on the caller's
// thread: the echo of a command passes every check of an answer.
class CEchoLowerDevice : public CLowerDevice {
public:
    CEchoLowerDevice() : CLowerDevice("echo") {}
    ~CEchoLowerDevice() override { UnbindProtocol(); }
    bool WritePacket(ByteBlock block) override { return Write(block.data, block.length); }
    bool Write(const void* data, size_t length) override {
        frame_.assign(static_cast<const uint8_t*>(data),
                      static_cast<const uint8_t*>(data) + length);
        if (frame_.size() > 7) {
            frame_[7] = CIrvakLanPacketHelper::kFromDevice;
        }
        return DeliverToProtocol(frame_.data(), frame_.size());
    }

private:
    std::vector<uint8_t> frame_;
};

class CEchoChannel : public CStreamConnectorDevice {
public:
    CEchoChannel(CConfig* config) : CStreamConnectorDevice(config, "Channel.Echo") {}
    bool Open(int) override { return true; }
    bool Close() override { return true; }
    CLowerDevice* GetLowerDevice() const override { return &lower_; }

private:
    mutable CEchoLowerDevice lower_;
};

std::vector<uint8_t> RandomBytes(size_t length) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = bench::RoundsFromArguments(argc, argv, 20);
    testsupport::TempFolder folder;
    // A folder that does not exist: no log opens, so none is written.
    ScopedLogFolder logFolder(folder.File("no-logs"));
    CConfig config;
    CEchoChannel channel(&config);
    CConnector connector;
    connector.SetChannel(&channel);
    channel.AttachProtocol(connector.CreateStreamProtocol());
    connector.SetDeviceId(1234);
    const std::vector<uint8_t> data = RandomBytes(kDataLength);
    auto transact = [&] {
        CRequestPacket packet;
        packet.InitCommand(0, 14, 1000);
        packet.GetPayload().AppendBytes(data.data(), data.size());
        const bool ok = connector.Transact(&packet);
        connector.ClearMessages();
        return ok;
    };
    if (!transact()) {
        std::fprintf(stderr, "the echo does not pass as an answer\n");
        return 1;
    }
    // The sealed payload: random word, kind, address, code, data and CRC.
    std::vector<uint8_t> scratch(kDataLength + 7);
    bench::PrintHeader("packet path");
    bench::Pair pair = bench::RunInterleaved(
        rounds,
        [&]() -> std::optional<double> {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kPacketsPerRound; ++i) {
                if (!transact()) {
                    return std::nullopt;
                }
            }
            return kDataLength * kPacketsPerRound / bench::SecondsSince(start);
        },
        [&]() -> std::optional<double> {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kPacketsPerRound; ++i) {
                ScrambleBytes(static_cast<uint16_t>(scratch.size()), scratch.data(), 0x12345678);
                ScrambleBytes(static_cast<uint16_t>(scratch.size()), scratch.data(), 0x3C5A7E91);
            }
            return kDataLength * kPacketsPerRound / bench::SecondsSince(start);
        });
    bench::PrintPair("whole packet path, one core", "send and receive (CConnector::Transact)",
                     "two scramble passes (the limit)", pair, "GB/s", 1e-9);
    return 0;
}
