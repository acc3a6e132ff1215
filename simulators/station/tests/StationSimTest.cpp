// The simulator's own wire and record code, and its behaviour as a server, seen through a plain
// socket: hand-written bytes in, bytes out.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "StationServerSim.h"
#include "WaitLimit.h"
#include "base/Cp1251.h"

namespace {

using namespace stationsim;

TEST(SimWire, EncodesFramesAsTheTablesSay) {
    // A keep-alive with no body is one frame of header only: 28 bytes.
    const Bytes keepAlive = EncodePacket(kTypeKeepAlive, {})[0];
    EXPECT_EQ(keepAlive, (Bytes{'I', 'R', 'V', 'S', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0,   0,   0,   0,   0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // 8164 data bytes plus the 28-byte header fill the first frame to exactly 8192 bytes. The
    // packet still ends with a second frame that holds only a header.
    const auto frames = EncodePacket(kTypeAnswer, Bytes(8164, 1));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 8192u);
    EXPECT_EQ(frames[1], (Bytes{'I', 'R', 'V', 'S', 3, 0, 0, 0, 0xE4, 0x1F, 0, 0, 0, 0,
                                0,   0,   0,   0,   0, 0, 2, 0, 0,    0,    1, 0, 0, 0}));
}

// Next gives 1 for a whole frame, 0 while bytes are missing and -1 for bytes that cannot start a
// frame. The joiner gives true only when a packet is whole.
TEST(SimWire, ReadsAndJoinsFrames) {
    FrameReader reader;
    PacketJoiner joiner;
    Bytes stream;
    // 9000 data bytes do not fit in one frame, so they come out as two frames.
    for (const Bytes& f : EncodePacket(kTypeRequest, Bytes(9000, 7)))
        PutBytes(stream, f);
    Frame frame;
    Frame packet;
    // 100 bytes are less than a frame, so nothing comes out yet.
    reader.Feed(stream.data(), 100);
    EXPECT_EQ(reader.Next(frame), 0);
    reader.Feed(stream.data() + 100, stream.size() - 100);
    ASSERT_EQ(reader.Next(frame), 1);
    EXPECT_FALSE(joiner.Add(frame, packet));
    ASSERT_EQ(reader.Next(frame), 1);
    ASSERT_TRUE(joiner.Add(frame, packet));
    EXPECT_EQ(packet.data, Bytes(9000, 7));
    // A frame must begin with the marker bytes seen above, so any other start is an error rather
    // than a wait.
    reader.Feed(reinterpret_cast<const uint8_t*>("JUNK"), 4);
    EXPECT_EQ(reader.Next(frame), -1);
}

TEST(SimRecords, WalksTheFieldTable) {
    // Fields are written in the kind's table order whether set or not. A text is a 32-bit length
    // followed by its single-byte characters, so this name takes five bytes and each empty text
    // takes four.
    const Bytes pin =
        SimRecord(RecordKind::Pin).Set("ID", 1).Set("Index", -1).SetText("Name", "Я").Encode();
    Bytes expected = {1,    0,    0,    0,                    // ID
                      0,    0,    0,    0,                    // ObjectID
                      0xFF, 0xFF, 0xFF, 0xFF,                 // Index
                      0,    0,    0,    0,    0,   0, 0, 0,   // Type, Flags
                      1,    0,    0,    0,    0xDF};          // Name
    expected.resize(expected.size() + 3 * 4 + 2 * 4 + 4, 0);  // three texts, two words, Value
    EXPECT_EQ(pin, expected);
    // Type is a 16-bit field at offset 12, so -1 shows as two 0xFF bytes there.
    const Bytes event = SimRecord(RecordKind::Event).Set("Type", -1).Encode();
    ASSERT_EQ(event.size(), 8u + 4 + 2 + 2 + 16 + 4 + 8 + 12 + 8 + 6 + 4);
    EXPECT_EQ(event[12], 0xFF);
    EXPECT_EQ(event[13], 0xFF);
}

// A client of the simulator on a plain socket.
class RawClient {
public:
    // A refused connect only leaves Connected false; the destructor still closes the socket.
    explicit RawClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }

    // The request code goes first as a 32-bit word, followed by the body, and the whole is split
    // into frames.
    void Request(uint32_t code, const Bytes& body) {
        Bytes data;
        PutU32(data, code);
        PutBytes(data, body);
        for (const Bytes& f : EncodePacket(kTypeRequest, data))
            Send(f);
    }
    // MSG_NOSIGNAL keeps a write to a closed connection from raising SIGPIPE. The result is
    // ignored, so a drop shows only in Receive.
    void Send(const Bytes& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // The next whole packet, or false within the time (or when the server closed).
    bool Receive(Frame& packet, int timeoutMs = testsupport::kWaitLimitMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            Frame frame;
            int got;
            // Buffered frames are used before more is read. A keep-alive is returned on its own
            // and never reaches the joiner.
            while ((got = reader_.Next(frame)) == 1) {
                if (frame.type == kTypeKeepAlive) {
                    packet = frame;
                    return true;
                }
                if (joiner_.Add(frame, packet))
                    return true;
            }
            // The time left is measured afresh each round, so partial reads cannot stretch the
            // wait past the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (got < 0 || left.count() <= 0 ||
                ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            uint8_t buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
            // Zero means the server closed the connection.
            if (n <= 0)
                return false;
            reader_.Feed(buffer, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    FrameReader reader_;
    PacketJoiner joiner_;
};

Bytes Login(const std::string& user, const std::string& password) {
    Bytes body;
    // One CP1251 text whose lines are separated by CR LF: user, password and two more lines.
    PutText(body, Utf8ToCp1251(user) + "\r\n" + Utf8ToCp1251(password) + "\r\n3\r\n262150");
    return body;
}

class Simulator : public ::testing::Test {
protected:
    void SetUp() override {
        DataSet data;
        data.devices.push_back(SimRecord(RecordKind::Device).Set("ID", 5));
        data.loginAnswerWord = 0x01020304;
        server_.SetDataSet(data);
        ASSERT_TRUE(server_.Start());
    }
    CStationServerSim server_{"Оператор", "pw"};
};

TEST_F(Simulator, ChecksTheExactLoginText) {
    RawClient client(server_.GetPort());
    ASSERT_TRUE(client.Connected());
    Frame answer;
    client.Request(kReqDevices, {});
    ASSERT_TRUE(client.Receive(answer));
    // Before the login every request fails. The word at offset 4 is 1 on failure and 0 on success.
    EXPECT_EQ(GetU32(answer.data.data() + 4), 1u) << "nothing before the login";

    // A password with a trailing space and a user name that differs only in case both fail with
    // the same error text after the status word.
    for (const Bytes& wrong :
         {Login("Оператор", "pw ")[0] == 0 ? Bytes() : Login("Оператор", "pw "),
          Login("оператор", "pw")}) {
        client.Request(kReqLogin, wrong);
        ASSERT_TRUE(client.Receive(answer));
        ASSERT_EQ(answer.type, kTypeAnswer);
        EXPECT_EQ(GetU32(answer.data.data() + 4), 1u);
        Bytes text;
        PutText(text, Utf8ToCp1251("Неверное имя пользователя или пароль"));
        EXPECT_EQ(Bytes(answer.data.begin() + 8, answer.data.end()), text);
    }
    client.Request(kReqLogin, Login("Оператор", "pw"));
    ASSERT_TRUE(client.Receive(answer));
    // loginAnswerWord is sent little-endian, so 0x01020304 arrives as 4, 3, 2, 1.
    EXPECT_EQ(answer.data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(server_.GetLoginCount(), 1u);

    client.Request(kReqDevices, {});
    ASSERT_TRUE(client.Receive(answer));
    // The record count sits at offset 8, followed by the single encoded device.
    EXPECT_EQ(GetU32(answer.data.data() + 8), 1u) << "the device count";
    EXPECT_EQ(answer.data.size(), 12u + SimRecord(RecordKind::Device).Encode().size());
}

TEST_F(Simulator, KeepAlivesPushesAndFaults) {
    RawClient client(server_.GetPort());
    Frame packet;
    client.Send(EncodePacket(kTypeKeepAlive, {})[0]);
    ASSERT_TRUE(client.Receive(packet));
    EXPECT_EQ(packet.type, kTypeKeepAlive);

    // A connection that has not logged in gets no push, so the count is 0.
    EXPECT_EQ(server_.SendPush(1000, {1}), 0u) << "pushes go to logged-in clients";
    client.Request(kReqLogin, Login("Оператор", "pw"));
    ASSERT_TRUE(client.Receive(packet));
    EXPECT_EQ(server_.SendPush(1000, {1}), 1u);
    ASSERT_TRUE(client.Receive(packet));
    EXPECT_EQ(packet.type, kTypeRequest);
    // The push code comes first: 1000 is 0x3E8, written as 0xE8, 3, followed by the body byte 1.
    EXPECT_EQ(packet.data, (Bytes{0xE8, 3, 0, 0, 1}));

    server_.SetFault(Fault::IgnoreKeepAlives);
    client.Send(EncodePacket(kTypeKeepAlive, {})[0]);
    // The short limit only shows that no answer comes.
    EXPECT_FALSE(client.Receive(packet, 100));

    server_.SetFault(Fault::BadStructure, kReqObjects);
    client.Request(kReqObjects, {});
    ASSERT_TRUE(client.Receive(packet));
    // The answer is 6 bytes, too short to hold the status word at offset 4.
    EXPECT_EQ(packet.data.size(), 6u);

    server_.SetFault(Fault::DropOnRequest, kReqObjects);
    client.Request(kReqObjects, {});
    // The server closes instead of answering, so Receive fails and the open connection count falls
    // to 0.
    EXPECT_FALSE(client.Receive(packet));
    EXPECT_TRUE(server_.WaitUntil([&] { return server_.GetConnectionCount() == 0; },
                                  testsupport::kWaitLimit));
}

TEST_F(Simulator, TransparentRequestsGoToTheDevice) {
    server_.SetDevice(std::make_shared<CEchoDevice>());
    RawClient client(server_.GetPort());
    Frame packet;
    client.Request(kReqLogin, Login("Оператор", "pw"));
    ASSERT_TRUE(client.Receive(packet));
    // Two words (1 and 2) and one data byte; the echo device returns them unchanged after the
    // 8-byte answer head.
    client.Request(kReqTransparent, {1, 0, 0, 0, 2, 0, 0, 0, 9});
    ASSERT_TRUE(client.Receive(packet));
    EXPECT_EQ(packet.data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9}));
    EXPECT_EQ(server_.GetRequestCodes(), (std::vector<uint32_t>{kReqLogin, kReqTransparent}));
}

TEST_F(Simulator, StopsAndStartsListening) {
    const uint16_t port = server_.GetPort();
    // The port number is kept while nothing listens, so StartListening binds the same port again.
    server_.StopListening();
    EXPECT_FALSE(RawClient(port).Connected());
    ASSERT_TRUE(server_.StartListening());
    EXPECT_EQ(server_.GetPort(), port);
    EXPECT_TRUE(RawClient(port).Connected());
}

}  // namespace
