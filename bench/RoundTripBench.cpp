// A command's round trip over TCP loopback: CConnector::Transact of command 14 through the NET
// channel, the stream protocol and the socket to the transmitter simulator and back, with every
// log written (to a temporary folder), beside a bare TCP ping-pong of the same request and answer
// sizes between two threads. "--no-logs" measures the same without any log written.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "protocol/Connector.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/RequestPacket.h"

namespace {

// Each timed round makes this many trips and divides its time by it. For example, a round of 0.1 s
// gives 50 us a trip.
constexpr int kTripsPerRound = 2000;

// Each call builds a fresh command 14 packet with the connector's timeout. The connector's
// messages are cleared after every trip, whether or not it succeeded. The answer length is written
// only on success.
bool TransactOnce(CConnector& connector, size_t* answerLength = nullptr) {
    CRequestPacket packet;
    packet.InitCommand(0, 14, connector.GetTimeout());
    const bool ok = connector.Transact(&packet);
    connector.ClearMessages();
    if (ok && answerLength != nullptr) {
        *answerLength = packet.GetAnswerBytes().size();
    }
    return ok;
}

// recv may return fewer bytes than asked, hence the loop. A return of 0 (peer closed) or an error
// gives false, and that ends the answering thread.
bool ReadExactly(int fd, uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::recv(fd, data, length, 0);
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Two connected sockets on 127.0.0.1 with Nagle off, and a thread that answers every request of
// `requestSize` bytes with `answerSize` bytes until the client side closes.
class PingPong {
public:
    // The byte values don't matter: only the sizes take part in the trip.
    PingPong(size_t requestSize, size_t answerSize)
        : request_(requestSize, 0x55), answer_(answerSize, 0xAA) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed port lets the kernel pick a free one, and getsockname reads it back for
        // connect. On any failure the object stays with no thread and with sockets of -1, so Trip
        // returns false.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            return;
        }
        client_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(listener);
            return;
        }
        // The completed connection already waits in the backlog of 1, so accept doesn't block this
        // thread.
        server_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        // Nagle is off on both ends so that each small frame is sent at once, as the connector's
        // trip needs.
        int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(server_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        thread_ = std::thread([this] {
            std::vector<uint8_t> buffer(request_.size());
            while (ReadExactly(server_, buffer.data(), buffer.size()) &&
                   SendAll(server_, answer_.data(), answer_.size())) {
            }
        });
    }
    // Shutting down the client first makes the thread's recv return 0, so its loop ends and join
    // returns before the sockets are closed.
    ~PingPong() {
        ::shutdown(client_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(client_);
        ::close(server_);
    }

    bool Trip() {
        // The answer buffer is reused, so after the first trip the resize allocates nothing.
        std::vector<uint8_t>& buffer = scratch_;
        buffer.resize(answer_.size());
        return SendAll(client_, request_.data(), request_.size()) &&
               ReadExactly(client_, buffer.data(), buffer.size());
    }

private:
    std::vector<uint8_t> request_;
    std::vector<uint8_t> answer_;
    std::vector<uint8_t> scratch_;
    int client_ = -1;
    int server_ = -1;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = bench::RoundsFromArguments(argc, argv, 20);
    testsupport::TempFolder folder;
    // "--no-logs": a log folder that does not exist, so that no log opens (what the logs cost).
    const bool noLogs = argc > 1 && std::string(argv[argc - 1]) == "--no-logs";
    ScopedLogFolder logFolder(noLogs ? folder.File("none") : folder.Path());
    devsim::CTcpDeviceSimulator simulator;
    std::string error;
    if (!simulator.Start(0, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    NetSession session(simulator.GetPort(), simulator.GetEngine().GetScenario().deviceId,
                       simulator.GetEngine().GetPasswordKey());
    CConnector& connector = session.connector;
    size_t answerLength = 0;
    // The first transaction also gives the answer's payload length, which sizes the ping-pong.
    if (!connector.Open() || !TransactOnce(connector, &answerLength)) {
        std::fprintf(stderr, "the simulator does not answer\n");
        return 1;
    }
    // The simulator's last received frame is the request just sent, so the ping-pong request has
    // the same size.
    const size_t requestSize = simulator.GetReceivedFrames().back().size();
    // The answer frame is the payload plus the packet header and the LAN header. The bare
    // ping-pong therefore moves as many bytes as the real answer.
    const size_t answerSize =
        answerLength + CRequestPacket::kHeaderSize + CIrvakLanPacketHelper::kHeaderSize;
    std::printf("request frame %zu bytes, answer frame %zu bytes, %d trips a round\n", requestSize,
                answerSize, kTripsPerRound);
    PingPong pingPong(requestSize, answerSize);
    // 200 untimed trips on each side happen before any round is measured.
    for (int i = 0; i < 200; ++i) {  // warm both up
        TransactOnce(connector);
        pingPong.Trip();
    }
    bench::PrintHeader("command round trip");
    // The two sides alternate round by round. Each returns seconds per trip, or nullopt on the
    // first failed trip.
    bench::Pair pair = bench::RunInterleaved(
        rounds,
        [&]() -> std::optional<double> {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kTripsPerRound; ++i) {
                if (!TransactOnce(connector)) {
                    return std::nullopt;
                }
            }
            return bench::SecondsSince(start) / kTripsPerRound;
        },
        [&]() -> std::optional<double> {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kTripsPerRound; ++i) {
                if (!pingPong.Trip()) {
                    return std::nullopt;
                }
            }
            return bench::SecondsSince(start) / kTripsPerRound;
        });
    // The factor 1e6 prints seconds as microseconds.
    bench::PrintPair("command round trip over TCP loopback", "CConnector::Transact",
                     "bare TCP ping-pong", pair, "us", 1e6);
    connector.Close();
    return 0;
}
