/*
 * Drives the real connector and NET channel against a TCP device simulator on 127.0.0.1. The tests
 * cover opening and closing, answer checks, retry counts, late and dropped answers, settings
 * errors, authentication failures and what the logs leave out. The connector's status lines are
 * read with TakeLines as "number|code|text": 0 leads an opening line, 1 a success and 2 a failure.
 * A test queues a fault on the simulator's engine before a request, and most counts are checked
 * against the engine's record of the requests it received. A listener whose queue is full keeps a
 * connect waiting, so the last test can show that the stop flag ends it.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChannelTestSupport.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "SimWire.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "protocol/RequestPacket.h"

namespace {

using devsim::Fault;
using devsim::FaultRule;

constexpr uint32_t kPasswordKey = 0x101211DD;  // "85207" with DeviceID 1234

// The real connector and NET channel against the simulator on 127.0.0.1. Only the tests that wait
// out a silence set short times.
class NetChannelTest : public ::testing::Test {
protected:
    // The simulator starts on port 0, so the system picks a free port, and the session uses that
    // port with device ID 1234 and kPasswordKey. Only the connect time is set, to the wait limit;
    // every other timing keeps the value a default ChannelTimings holds. The three raw pointers
    // point into session_, so they stay valid only until TearDown resets it.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(simulator_.Start(0, error)) << error;
        session_ = std::make_unique<NetSession>(simulator_.GetPort(), 1234, kPasswordKey);
        ChannelTimings timings;
        timings.connectMs = testsupport::kWaitLimitMs;
        session_->channel.SetTimings(timings);
        channel_ = &session_->channel;
        connector_ = &session_->connector;
        config_ = &session_->config;
    }
    void TearDown() override {
        // The session goes away before the simulator stops, so the channel never outlives its peer
        // within a test.
        session_.reset();
        simulator_.Stop();
    }

    devsim::CDeviceEngine& Engine() { return simulator_.GetEngine(); }

    // Sets up the command with the connector's current time-out, appends data as the payload and
    // returns what Transact reports. The answer stays in packet for AnswerData to read.
    bool Command(CRequestPacket& packet, int code, std::vector<uint8_t> data = {},
                 int address = 0) {
        packet.InitCommand(address, code, connector_->GetTimeout());
        packet.GetPayload().AppendBytes(data.data(), data.size());
        return connector_->Transact(&packet);
    }

    // Copies only the unread part of the answer, from its current position to its end.
    std::vector<uint8_t> AnswerData(CRequestPacket& packet) {
        CByteBuffer& answer = packet.GetAnswer();
        return {answer.GetCurrent(), answer.GetCurrent() + answer.GetRemaining()};
    }

    // Counts the engine's recorded requests with this code, retries included, so a test can tell
    // how many times the channel sent a command.
    int CountRequests(int code) {
        int count = 0;
        for (const auto& r : Engine().GetRequests()) {
            count += r.code == code ? 1 : 0;
        }
        return count;
    }

    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    devsim::CTcpDeviceSimulator simulator_;
    std::unique_ptr<NetSession> session_;
    CConfig* config_ = nullptr;
    CNetConnectorDevice* channel_ = nullptr;
    CConnector* connector_ = nullptr;
};

TEST_F(NetChannelTest, OpenCommandBlockWriteAndReadClose) {
    ASSERT_TRUE(connector_->Open());
    EXPECT_EQ(TakeLines(*connector_),
              (std::vector<std::string>{
                  "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...", "1|-1| - OK"}));
    EXPECT_TRUE(Engine().HasSession());

    CRequestPacket query;
    ASSERT_TRUE(Command(query, 14));
    // The first two answer bytes, 0xD2 0x04, are 1234 with the low byte first: 1234 is 0x04D2, the
    // device ID the session opened with.
    EXPECT_EQ(query.GetResultCode(), 0);
    // DeviceID, model 5 at byte 4, then the version bytes 1, 2, 'A', 3.
    EXPECT_EQ(AnswerData(query), (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 5, 1, 2, 'A', 3}));

    const std::vector<uint8_t> block = {0x10, 0x00, 0xFF, 0x20, 0x30};
    CRequestPacket write;
    ASSERT_TRUE(Command(write, 1, block));
    EXPECT_EQ(AnswerData(write), std::vector<uint8_t>{});
    CRequestPacket read;
    ASSERT_TRUE(Command(read, 2));
    EXPECT_EQ(AnswerData(read), block);
    EXPECT_TRUE(TakeLines(*connector_).empty());

    ASSERT_TRUE(connector_->Close());
    EXPECT_EQ(TakeLines(*connector_),
              (std::vector<std::string>{"0|-1|Закрытие соединения ...", "1|-1| - OK"}));
    EXPECT_EQ(connector_->GetDeviceId(), -1);

    // Four requests reach the engine: first the one that carries the session key, then the query,
    // the write and the read. Closing adds no request of its own.
    auto requests = Engine().GetRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, 2);
    EXPECT_EQ(requests[0].data.size(), 4u);  // the session key
    EXPECT_EQ(requests[2].code, 1);
    EXPECT_EQ(requests[2].data, block);
    EXPECT_EQ(requests[3].address, 0);
}

// Each case queues one fault and then asks for code 4, whose block the engine holds as AB CD. A
// tolerated fault must still yield exactly those bytes and leave no line; any other fault must
// fail with the single line "2|4|" plus its reason. Short answers of 4 and 5 bytes fail with
// different reasons, and an answer that carries another device ID is accepted.
TEST_F(NetChannelTest, AnswerChecks) {
    struct Case {
        const char* name;
        FaultRule fault;
        bool ok;
        std::string failure;
    };
    const Case cases[] = {
        {"4 answer bytes", {Fault::kShortAnswer, 9, -1, 1, 4}, false, "Неверный формат ответа"},
        {"5 answer bytes",
         {Fault::kShortAnswer, 9, -1, 1, 5},
         false,
         "Неудачная обработка результата"},
        {"bad payload CRC", {Fault::kBadPayloadCrc}, false, "Неверная контрольная сумма пакета"},
        {"bad header CRC, good payload",
         {Fault::kBadHeaderCrc},
         false,
         "Неверная контрольная сумма заголовка"},
        {"other device ID", {Fault::kOtherDeviceId, 9, -1, 1, 4321}, true, ""},
        {"wrong kind, good CRC",
         {Fault::kWrongKind, 9, -1, 1, 10},
         false,
         "Код ответа не совпадает с кодом запроса"},
        {"wrong address", {Fault::kWrongAddress}, false, "Неудачная обработка результата"},
        {"wrong code", {Fault::kWrongCode}, false, "Неудачная обработка результата"},
        {"answer split over writes", {Fault::kSplit, 9, -1, 1, 3}, true, ""},
        {"two frames in one write", {Fault::kTwoFrames}, true, ""},
        {"echo before the answer", {Fault::kEcho}, true, ""},
        {"late but within the time-out", {Fault::kLate, 9, -1, 1, 30}, true, ""},
    };
    ASSERT_TRUE(connector_->Open());
    Engine().SetBlock(0, 4, {0xAB, 0xCD});
    for (const Case& c : cases) {
        // Drops the lines left by Open or by the previous case's follow-up query, so each case
        // checks only its own.
        TakeLines(*connector_);
        Engine().AddFault(c.fault);
        CRequestPacket packet;
        EXPECT_EQ(Command(packet, 4), c.ok) << c.name;
        std::vector<std::string> lines = TakeLines(*connector_);
        if (c.ok) {
            EXPECT_TRUE(lines.empty()) << c.name;
            EXPECT_EQ(AnswerData(packet), (std::vector<uint8_t>{0xAB, 0xCD})) << c.name;
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{"2|4|" + c.failure}) << c.name;
        }
        // Whatever the fault left behind, the next request gets its own answer.
        CRequestPacket next;
        // The follow-up code 14 query must get its full 9-byte answer. Bytes left over from a
        // fault must not be read as that answer.
        EXPECT_TRUE(Command(next, 14)) << c.name;
        EXPECT_EQ(AnswerData(next).size(), 9u) << c.name;
    }
}

// A 20 ms time-out keeps the wait short. The engine must record exactly five code 14 requests, the
// whole number of sends that the default timings allow, and the request fails with one "no answer"
// line.
TEST_F(NetChannelTest, SilentDeviceCostsExactlyFiveSends) {
    ASSERT_TRUE(connector_->Open());
    TakeLines(*connector_);
    connector_->SetTimeout(20);
    Engine().AddFault({Fault::kSilent, 9, 14, -1, 0});
    CRequestPacket packet;
    EXPECT_FALSE(Command(packet, 14));
    EXPECT_EQ(TakeLines(*connector_), std::vector<std::string>{"2|14|Нет ответа на запрос"});
    EXPECT_EQ(CountRequests(14), 5);
}

TEST_F(NetChannelTest, GarbageBeforeAFrameCostsOneTry) {
    ASSERT_TRUE(connector_->Open());
    // The spoiled first try waits this out; the second must not.
    connector_->SetTimeout(testsupport::kDeviceAnswerMs);
    // Only the first try is spoiled. Two recorded requests mean the channel sent the command once
    // more and took the good answer to that second send.
    Engine().AddFault({Fault::kGarbageFirst, 9, 14, 1, 5});
    CRequestPacket packet;
    EXPECT_TRUE(Command(packet, 14));
    EXPECT_EQ(CountRequests(14), 2);
}

// With one try there is no resend, so the first request fails after its 40 ms time-out while its
// answer is still on the way. The late answer must wait in the protocol's queue and must not be
// matched to the second request, which asks for code 6 and must get only 0x66.
TEST_F(NetChannelTest, LateAnswerIsNotTakenForTheNextRequest) {
    ASSERT_TRUE(connector_->Open());
    ChannelTimings timings = channel_->GetTimings();
    timings.tries = 1;
    channel_->SetTimings(timings);
    // The answer comes long after the wait for it has ended, however late a slowed process ends
    // that wait.
    connector_->SetTimeout(40);
    Engine().AddFault({Fault::kLate, 9, 14, 1, testsupport::kDeviceAnswerMs});
    CRequestPacket first;
    EXPECT_FALSE(Command(first, 14));
    // The late answer arrives and waits in the protocol's queue when the next request starts
    // (read here).
    auto protocol =
        std::dynamic_pointer_cast<CIrvakStreamProtocol>(channel_->GetNetPort().GetProtocol());
    ASSERT_NE(protocol, nullptr);
    // Polls the port on the test's own thread until the late answer sits in the protocol's queue.
    // Exactly one queued answer is expected before the second request starts.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        channel_->GetNetPort().ReadOnCaller(50);
        return protocol->GetQueuedCount() != 0;
    }));
    ASSERT_EQ(protocol->GetQueuedCount(), 1u);
    connector_->SetTimeout(testsupport::kDeviceAnswerMs);
    Engine().SetBlock(0, 6, {0x66});
    CRequestPacket second;
    ASSERT_TRUE(Command(second, 6));
    EXPECT_EQ(AnswerData(second), std::vector<uint8_t>{0x66});
}

// The engine drops the connection when code 14 arrives. The request must fail as unanswered, the
// port must report itself disconnected and Close must still succeed. A successful Close leaves the
// device ID at -1, as the first test shows, so the ID is set again before reopening. The new Open
// must make a fresh connection, which brings the simulator's count to two.
TEST_F(NetChannelTest, PeerClosingTheConnectionFailsCleanly) {
    ASSERT_TRUE(connector_->Open());
    TakeLines(*connector_);
    connector_->SetTimeout(50);
    Engine().AddFault({Fault::kDropConnection, 9, 14, 1, 0});
    CRequestPacket packet;
    EXPECT_FALSE(Command(packet, 14));  // no SIGPIPE: the process is still here
    EXPECT_EQ(TakeLines(*connector_), std::vector<std::string>{"2|14|Нет ответа на запрос"});
    EXPECT_FALSE(channel_->GetNetPort().IsConnected());
    EXPECT_TRUE(connector_->Close());

    // A new session on a new connection works.
    connector_->SetDeviceId(1234);
    connector_->SetTimeout(testsupport::kDeviceAnswerMs);
    ASSERT_TRUE(connector_->Open());
    CRequestPacket again;
    EXPECT_TRUE(Command(again, 14));
    EXPECT_EQ(simulator_.GetConnectionCount(), 2);
}

TEST_F(NetChannelTest, OpenFailures) {
    struct Case {
        const char* name;
        std::string host;
        std::string port;
        std::vector<std::string> lines;
    };
    // A port that nothing listens on: bound, then closed again.
    devsim::CTcpDeviceSimulator closed;
    std::string error;
    ASSERT_TRUE(closed.Start(0, error));
    std::string closedPort = std::to_string(closed.GetPort());
    closed.Stop();
    const std::string opening = "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...";
    const std::string where = ": задайте его в окне «Настройки»";
    // One channel for all: each failure follows another, whose reason it never shows.
    const Case cases[] = {
        {"nobody listening",
         "127.0.0.1",
         closedPort,
         {opening, "2|-1|Невозможно открыть устройство"}},
        {"no host", "", "1", {opening, "2|-1|Не задан параметр «Адрес»" + where}},
        {"port 0", "127.0.0.1", "0", {opening, "2|-1|Неверно задан параметр «Порт»" + where}},
        {"port above 65535",
         "127.0.0.1",
         "65536",
         {opening, "2|-1|Неверно задан параметр «Порт»" + where}},
        {"neither",
         "",
         "",
         {opening, "2|-1|Не заданы параметры «Адрес» и «Порт»: задайте их в окне «Настройки»"}},
    };
    CNetConnectorDevice channel(config_, "Channel.NET");
    connector_->SetChannel(&channel);
    // Every case ends with the opening line and one failure line. The device ID set just before
    // Open is still 1234 afterwards, unlike the -1 left by a successful close.
    for (const Case& c : cases) {
        config_->SetValue("Channel.NET", "Host", c.host);
        config_->SetValue("Channel.NET", "Port", c.port);
        connector_->SetDeviceId(1234);
        EXPECT_FALSE(connector_->Open()) << c.name;
        EXPECT_EQ(TakeLines(*connector_), c.lines) << c.name;
        EXPECT_EQ(connector_->GetDeviceId(), 1234) << c.name;
    }
    // A store without the section at all.
    CConfig empty;
    // The channel is opened directly, without the connector, and must report both settings
    // missing.
    CNetConnectorDevice unset(&empty, "Channel.NET");
    EXPECT_FALSE(unset.Open(1234));
    EXPECT_EQ(unset.GetErrorText(),
              "Не заданы параметры «Адрес» и «Порт»: задайте их в окне «Настройки»");
    // Puts the fixture's channel back before the local channel goes out of scope, so the connector
    // keeps no pointer to a destroyed object.
    connector_->SetChannel(channel_);
}

TEST_F(NetChannelTest, HostNamesResolve) {
    // Shows only that a host given by name, not by numeric address, lets Open and Close succeed.
    config_->SetValue("Channel.NET", "Host", "localhost");  // may try ::1 before 127.0.0.1
    ASSERT_TRUE(connector_->Open());
    EXPECT_TRUE(connector_->Close());
}

TEST_F(NetChannelTest, AuthenticationFailures) {
    struct Case {
        const char* name;
        FaultRule fault;
        std::string failure;
    };
    const Case cases[] = {
        {"silent", {Fault::kSilent, 2, -1, -1, 0}, "Нет ответа на запрос"},
        {"4 answer bytes", {Fault::kShortAnswer, 2, -1, 1, 4}, "Неверный формат ответа"},
        {"bad CRC",
         {Fault::kBadPayloadCrc, 2, -1, 1, 0},
         "Неверная контрольная сумма пакета аутентификации"},
    };
    // Each case makes Open itself fail. The expected lines show the connector writing the failure
    // and then closing on its own, with the device ID back at -1 and the port disconnected.
    // ClearFaults keeps one case's fault from reaching the next.
    for (const Case& c : cases) {
        // Only silence waits out the time-out; an answer that comes is never missed under load.
        connector_->SetTimeout(c.fault.fault == Fault::kSilent ? 20 : testsupport::kDeviceAnswerMs);
        Engine().ClearFaults();
        Engine().AddFault(c.fault);
        connector_->SetDeviceId(1234);
        EXPECT_FALSE(connector_->Open()) << c.name;
        EXPECT_EQ(TakeLines(*connector_),
                  (std::vector<std::string>{
                      "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...",
                      "2|-1|" + c.failure, "0|-1|Закрытие соединения ...", "1|-1| - OK"}))
            << c.name;
        EXPECT_EQ(connector_->GetDeviceId(), -1) << c.name;
        EXPECT_FALSE(channel_->GetNetPort().IsConnected()) << c.name;
    }
    // A wrong password key: the device cannot open the packet and stays silent.
    Engine().ClearFaults();
    // XOR with 1 flips only the lowest bit, 0x101211DD becoming 0x101211DC. The test checks only
    // that Open fails and that the engine rejected at least one packet.
    connector_->SetPasswordKey(kPasswordKey ^ 1);
    connector_->SetDeviceId(1234);
    EXPECT_FALSE(connector_->Open());
    EXPECT_GT(Engine().GetRejectedCount(), 0);
}

// An authentication packet is sealed with the password key. For one session key in about 65536,
// it also opens with the key of the device's last session (the scrambler's key reaches only the
// first bytes); the device must still take it as the authentication it is, or every later
// connection fails.
TEST_F(NetChannelTest, AnAuthenticationThatAlsoOpensWithTheLastSessionKeyOpensANewSession) {
    // Builds by hand the payload of the second session's authentication: a 16-bit word, the
    // authentication kind, the 32-bit key, then a seal with the password key.
    constexpr uint16_t kSecondWord = 0x0222;
    constexpr uint32_t kSecondKey = 0x22222222;
    std::vector<uint8_t> secondAuthentication;
    devsim::PutU16(secondAuthentication, kSecondWord);
    secondAuthentication.push_back(CRequestPacket::kAuthenticationKind);
    devsim::PutU32(secondAuthentication, kSecondKey);
    devsim::SealPayload(secondAuthentication, kPasswordKey);
    // Tries session keys from 1 up to 2^24 and stops at the first one that also opens the sealed
    // payload. At the odds given above, the search should end far below the limit.
    uint32_t firstKey = 1;
    std::vector<uint8_t> plain;
    while (firstKey < (1u << 24) &&
           !devsim::OpenPayload(secondAuthentication.data(), secondAuthentication.size(), firstKey,
                                plain)) {
        ++firstKey;
    }
    ASSERT_LT(firstKey, 1u << 24) << "no session key that opens the second authentication";

    // The fixed random source gives the first Open the word 0x0111 and the key just found, and the
    // second Open the word and key the payload was built from. So the device's last session key is
    // firstKey when the second authentication arrives.
    connector_->SetRandomSource(FixedRandom({0x0111, firstKey, kSecondWord, kSecondKey}));
    for (const uint32_t key : {firstKey, kSecondKey}) {
        connector_->SetDeviceId(1234);
        ASSERT_TRUE(connector_->Open()) << testing::PrintToString(TakeLines(*connector_));
        EXPECT_EQ(Engine().GetSessionKey(), key);
        CRequestPacket query;
        EXPECT_TRUE(Command(query, 14));
        EXPECT_TRUE(connector_->Close());
    }
}

TEST_F(NetChannelTest, LogsHoldNeitherThePasswordNorTheSessionKey) {
    // A fixed session key of 0xCAFEBABE lets the test search the logs for its bytes in either
    // order.
    connector_->SetRandomSource(FixedRandom({0x1234, 0xCAFEBABE}));
    ASSERT_TRUE(connector_->Open());
    CRequestPacket password;
    ASSERT_TRUE(Command(password, 13, {'8', '5', '2', '0', '7', ' ', ' ', ' '}));
    CRequestPacket plain;
    ASSERT_TRUE(Command(plain, 1, {0xAA, 0xBB, 0xCC, 0xDD}));
    ASSERT_TRUE(connector_->Close());
    session_.reset();  // closes every log

    std::string connectorLog = folder_.Read("connector.log");
    std::string streamLog = folder_.Read("stream_.log");
    std::string ethLog = folder_.Read("eth_port.log");
    ASSERT_FALSE(connectorLog.empty());
    ASSERT_FALSE(streamLog.empty());
    ASSERT_FALSE(ethLog.empty());
    EXPECT_NE(connectorLog.find("------------ Open ---------------"), std::string::npos);
    // The data of an ordinary command is logged; the password command shows its header only.
    EXPECT_NE(connectorLog.find("AA BB CC"), std::string::npos) << connectorLog;
    EXPECT_NE(connectorLog.find("(8 data bytes not logged)"), std::string::npos);
    // No log may hold the password as text, the password's ASCII digits in hex (38 35 32 30 37 for
    // 8 5 2 0 7), or the session key in either byte order.
    for (const std::string* log : {&connectorLog, &streamLog, &ethLog}) {
        EXPECT_EQ(log->find("85207"), std::string::npos);
        EXPECT_EQ(log->find("38 35 32 30 37"), std::string::npos);
        EXPECT_EQ(log->find("BE BA FE CA"), std::string::npos);
        EXPECT_EQ(log->find("CA FE BA BE"), std::string::npos);
    }
    EXPECT_NE(streamLog.find("data bytes not logged"), std::string::npos);
    EXPECT_NE(ethLog.find("[WRITE] - OK. ["), std::string::npos);
    EXPECT_NE(ethLog.find("[READ ] - OK. ["), std::string::npos);
}

// A listener on 127.0.0.1 that never accepts, with its queue of connections full: a further
// connect gets no answer to its opening and waits.
class CFullListener {
public:
    // Binds to a loopback port chosen by the system with a backlog of 0 and reads that port back.
    // It then opens up to 16 non-blocking connects and never accepts them. When a connect returns
    // 0 it has completed, and the loop goes on. When a connect is in progress and poll sees it
    // still not writable after 500 ms, the queue counts as full and the loop stops. If any setup
    // step fails, the port stays 0 and full_ stays false.
    CFullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Connections that are never accepted, until one of them is left waiting too.
        for (int i = 0; i < 16 && !full_; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            fillers_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
                continue;
            }
            pollfd p{fd, POLLOUT, 0};
            full_ = errno == EINPROGRESS && ::poll(&p, 1, 500) == 0;
        }
    }
    ~CFullListener() {
        for (int fd : fillers_) {
            ::close(fd);
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }
    // False when the system answered every connect, so that none waits.
    bool IsFull() const { return full_; }
    uint16_t GetPort() const { return port_; }

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    bool full_ = false;
    // Every socket the constructor opened stays open until destruction, so the listener's queue
    // stays full for the whole test.
    std::vector<int> fillers_;
};

// "Отмена" while the connect waits: the opening ends at once as a failed connect, long before
// the connect's time-out.
TEST(NetChannelStop, AConnectThatWaitsEndsAtTheStop) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    CFullListener server;
    // Without a connect that waits, the stop would have nothing to end, so the test is skipped
    // instead of passing for the wrong reason.
    if (!server.IsFull()) {
        GTEST_SKIP() << "every connect to the listener was answered";
    }
    NetSession session(server.GetPort(), 1234, kPasswordKey);
    ChannelTimings timings;
    // A 60 s connect time-out is far beyond the 30 s wait below.
    timings.connectMs = 60000;
    session.channel.SetTimings(timings);
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        EXPECT_FALSE(session.connector.Open());
        ended = true;
    });
    // The opening line comes after the opening has cleared the stop flag.
    std::vector<std::string> lines;
    // Checks every 1 ms, for up to 30 s, for the opening line. The lines read here are kept,
    // because TakeLines removes them, and are joined with the rest at the end.
    for (int i = 0; i < 30000 && lines.empty(); ++i) {
        lines = TakeLines(session.connector);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    session.connector.SetStop(true);
    // The limit is half the connect's time-out: only the stop can end it in time.
    for (int i = 0; i < 3000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the connect still waits";
    worker.join();
    const auto rest = TakeLines(session.connector);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...",
                         "2|-1|Невозможно открыть устройство"}));
}

}  // namespace
