#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "RawTcpServer.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "channels/SocketClient.h"

namespace {

// Records how many bytes each offer held and consumes whole records of `record` bytes.
class CRecordingClient : public CSocketClient {
public:
    explicit CRecordingClient(size_t record) : record_(record) {}
    ~CRecordingClient() override { StopThread(); }

    std::vector<size_t> Offers() {
        std::lock_guard<std::mutex> lock(lock_);
        return offers_;
    }
    int Disconnects() const { return disconnects_; }

protected:
    bool OnReceive(const uint8_t* /*data*/, size_t length, size_t& consumed) override {
        std::lock_guard<std::mutex> lock(lock_);
        offers_.push_back(length);
        consumed = record_ == 0 ? 0 : length - length % record_;
        return true;
    }
    void OnDisconnect() override { ++disconnects_; }

private:
    size_t record_;
    std::mutex lock_;
    std::vector<size_t> offers_;
    std::atomic<int> disconnects_{0};
};

// Connects the client to the server and accepts the connection there.
void ConnectTo(CRawServer& server, CRecordingClient& client) {
    client.SetAddress("127.0.0.1", server.Port());
    ASSERT_TRUE(client.Connect());
    server.Accept();
}

TEST(SocketClient, KeepsWhatWasNotConsumedForTheNextOffer) {
    CRawServer server;
    CRecordingClient client(4);
    ConnectTo(server, client);
    server.Send({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.Offers().empty(); }));
    server.Send({7, 8});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return client.Offers().size() >= 2; }));
    // 6 offered, 4 taken; then the 2 left and 2 new.
    EXPECT_EQ(client.Offers(), (std::vector<size_t>{6, 4}));
}

TEST(SocketClient, OverflowEmptiesTheBufferAndLosesTheNewBytes) {
    CRawServer server;
    CRecordingClient client(0);  // consumes nothing
    ConnectTo(server, client);
    server.Send(std::vector<uint8_t>(65536, 0x11));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        auto offers = client.Offers();
        return !offers.empty() && offers.back() == 65536;
    }));
    size_t before = client.Offers().size();
    server.Send(std::vector<uint8_t>(10, 0x22));  // does not fit: all dropped
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(client.Offers().size(), before);
    server.Send({0x33, 0x33, 0x33});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return client.Offers().size() > before; }));
    EXPECT_EQ(client.Offers().back(), 3u);
}

// A client whose taking of the first offer runs out of memory.
class CNoMemoryOnceClient : public CRecordingClient {
public:
    CNoMemoryOnceClient() : CRecordingClient(1) {}
    ~CNoMemoryOnceClient() override { StopThread(); }
    bool HasRunOut() const { return failed_; }

protected:
    bool OnReceive(const uint8_t* data, size_t length, size_t& consumed) override {
        if (!failed_.exchange(true)) {
            throw std::bad_alloc();
        }
        return CRecordingClient::OnReceive(data, length, consumed);
    }

private:
    std::atomic<bool> failed_{false};
};

// Memory that runs out while received bytes are taken drops them, as an overflow does, and the
// receive thread reads on: the connection stays and later bytes come.
TEST(SocketClient, BytesThatMemoryRunsOutForAreDroppedAndReadingGoesOn) {
    CRawServer server;
    CNoMemoryOnceClient client;
    ConnectTo(server, client);
    server.Send({1, 2, 3});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return client.HasRunOut(); }));
    server.Send({4, 5});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.Offers().empty(); }));
    EXPECT_EQ(client.Offers(), std::vector<size_t>{2}) << "only the new bytes";
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.IsRunning());
    EXPECT_EQ(client.Disconnects(), 0);
}

TEST(SocketClient, PeerClosingClearsConnectedAndSendsFail) {
    CRawServer server;
    CRecordingClient client(1);
    ConnectTo(server, client);
    server.CloseClient();
    // The notice comes right after the state has changed and the socket is closed.
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return !client.IsConnected() && client.Disconnects() > 0; }));
    EXPECT_EQ(client.Disconnects(), 1);
    const uint8_t byte = 1;
    EXPECT_FALSE(client.Send(&byte, 1));  // no SIGPIPE
    client.Disconnect();                  // nothing left to close
    EXPECT_EQ(client.Disconnects(), 1);
}

TEST(SocketClient, DisconnectAndReconnect) {
    CRawServer server;
    CRecordingClient client(1);
    ConnectTo(server, client);
    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Disconnects(), 1);
    server.CloseClient();
    ASSERT_TRUE(client.Connect());
    server.Accept();
    server.Send({9});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.Offers().empty(); }));
    const uint8_t byte = 1;
    EXPECT_TRUE(client.Send(&byte, 1));
    EXPECT_FALSE(client.Send(nullptr, 1));
}

TEST(SocketClient, ConnectFailures) {
    CRecordingClient client(1);
    client.SetAddress("", 1);
    EXPECT_FALSE(client.Connect());
    EXPECT_EQ(client.GetErrorText(), "Невозможно получить адрес сервера");
    int port = 0;
    {
        CRawServer gone;
        port = gone.Port();
    }
    client.SetAddress("127.0.0.1", static_cast<uint16_t>(port));
    EXPECT_FALSE(client.Connect());
    EXPECT_EQ(client.GetErrorText(), "Невозможно подсоединиться к серверу");
}

}  // namespace
