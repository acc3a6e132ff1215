// A transmitter that answers a block read with valid empty frames (magic, length 4) without end:
// the NET channel, the stream protocol and every log under the flood (build/bench/
// frame_flood_bench). A peer on 127.0.0.1 sends `--megabytes N` (default 5) of empty frames in
// 64 KB writes, then closes; meanwhile the worker sends block-read requests with 5 tries of 300 ms
// each, as a base read does, until the connection is gone. Each round runs in a process of its
// own and reports: the peak resident memory above the memory before the flood, the bytes the
// process wrote (its logs, and its few requests), the bytes its log files hold at the end, and
// the seconds the flood took.
//
// "--child <megabytes>" is one round's process: it prints the four figures.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "BenchReport.h"
#include "RawTcpServer.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "base/FileHelpers.h"
#include "channels/NetConnectorDevice.h"
#include "protocol/Connector.h"
#include "protocol/LanPacket.h"
#include "protocol/StreamProtocol.h"

namespace {

constexpr const char* kChildMode = "--child";
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRoundLimitMs = 900000;

// "wchar" of /proc/self/io: the bytes this process has written so far.
double BytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return 0;
}

double FolderBytes(const std::string& folder) {
    double total = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::stat(JoinPath(folder, entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            total += static_cast<double>(st.st_size);
        }
    }
    ::closedir(dir);
    return total;
}

// The hostile transmitter: accepts one connection, drains what it is sent, floods it with
// `total` bytes of empty frames and closes it.
class FloodingPeer {
public:
    ~FloodingPeer() {
        if (sender_.joinable()) {
            sender_.join();
        }
    }
    uint16_t Port() const { return server_.Port(); }

    void Start(size_t total) {
        sender_ = std::thread([this, total] {
            server_.Accept();
            const int client = server_.Client();
            if (client < 0) {
                return;
            }
            std::thread drain([client] {
                char sink[4096];
                while (::recv(client, sink, sizeof(sink), 0) > 0) {
                }
            });
            const uint8_t frame[] = {'R', 'V', 'R', 'V', 4, 0, 16, 2};
            std::vector<uint8_t> chunk;
            while (chunk.size() + sizeof(frame) <= 65536) {
                chunk.insert(chunk.end(), frame, frame + sizeof(frame));
            }
            for (size_t sent = 0; sent < total; sent += chunk.size()) {
                server_.Send(chunk);
            }
            ::shutdown(client, SHUT_RDWR);
            drain.join();
            server_.CloseClient();
        });
    }

private:
    CRawServer server_;
    std::thread sender_;
};

int RunChild(size_t megabytes) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    FloodingPeer peer;
    CConfig config;
    config.SetValue("Channel.NET", "Host", "127.0.0.1");
    config.SetValue("Channel.NET", "Port", std::to_string(peer.Port()));
    CNetConnectorDevice channel(&config, "Channel.NET");
    CConnector connector;
    connector.SetChannel(&channel);
    std::shared_ptr<CIrvakStreamProtocol> protocol = connector.CreateStreamProtocol();
    channel.AttachProtocol(protocol);
    const uint8_t readBlock[] = {0x00, 0x02, 0x10, 0x00};
    CLanPacket request;
    request.Assign(CLanPacket::kRequestKind, readBlock, sizeof(readBlock));

    const double before = bench::StatusBytes("VmRSS");
    const double writtenBefore = BytesWritten();
    const auto start = std::chrono::steady_clock::now();
    peer.Start(megabytes << 20);
    if (!channel.Open(1234)) {
        std::fprintf(stderr, "cannot connect to the peer\n");
        return 1;
    }
    // The peer closes once it has sent everything; the reader has taken every byte then.
    while (channel.GetNetPort().IsConnected()) {
        CLanPacket answer;
        protocol->Request(request, answer, 300, 5);
    }
    const double seconds = bench::SecondsSince(start);
    const double peak = bench::StatusBytes("VmHWM") - before;
    const double written = BytesWritten() - writtenBefore;
    channel.Close();
    std::printf("%.0f %.0f %.0f %.3f\n", peak, written, FolderBytes(folder.Path()), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], kChildMode) == 0) {
        return RunChild(std::strtoul(argv[2], nullptr, 10));
    }
    const int rounds = bench::RoundsFromArguments(argc, argv, 3);
    std::string megabytes = "5";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0) {
            megabytes = argv[i + 1];
        }
    }
    bench::PrintHeader("a flood of " + megabytes + " MiB of empty frames during a block read");
    std::vector<double> peak, written, kept, seconds;
    for (int round = 0; round < rounds; ++round) {
        const auto figures = bench::RunSelfNumbers({kChildMode, megabytes}, kRoundLimitMs);
        if (!figures || figures->size() != 4) {
            std::printf("round %d failed\n", round);
            continue;
        }
        peak.push_back((*figures)[0]);
        written.push_back((*figures)[1]);
        kept.push_back((*figures)[2]);
        seconds.push_back((*figures)[3]);
    }
    bench::PrintSingle("peak resident memory above before", peak, "MiB", 1 / kMiB);
    bench::PrintSingle("bytes written", written, "MiB", 1 / kMiB);
    bench::PrintSingle("log bytes on disk at the end", kept, "MiB", 1 / kMiB);
    bench::PrintSingle("seconds", seconds, "s", 1);
    return 0;
}
