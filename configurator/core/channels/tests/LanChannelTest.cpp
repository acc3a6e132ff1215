#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "DeviceEngine.h"
#include "RelayServerClient.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "channels/LanConnectorDevice.h"
#include "protocol/RequestPacket.h"
#include "protocol/StreamProtocol.h"

namespace {

class LanChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        connector_.SetChannel(&channel_);
        connector_.SetDeviceId(1234);
        channel_.SetServerClient(&client_);
    }
    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    devsim::CDeviceEngine engine_;
    CRelayServerClient client_{engine_};
    CLanConnectorDevice channel_{nullptr, "Channel.Lan"};
    CConnector connector_;
};

TEST_F(LanChannelTest, PlainPathWithoutAuthenticationCrcOrScrambling) {
    EXPECT_EQ(channel_.GetFlags(), 3u);
    channel_.AttachProtocol(connector_.CreateStreamProtocol());
    EXPECT_EQ(channel_.GetFlags(), 3u);
    EXPECT_EQ(channel_.GetProtocol(), nullptr);

    ASSERT_TRUE(connector_.Open());
    EXPECT_EQ(
        TakeLines(connector_),
        (std::vector<std::string>{
            "0|-1|Открытие соединения (Соединение через TCP/IP сервера ПЦН) ...", "1|-1| - OK"}));
    EXPECT_TRUE(engine_.GetRequests().empty());  // no authentication packet

    CRequestPacket write;
    write.InitCommand(0, 3, 100);
    write.GetPayload().AppendBytes("\x01\x02\x03", 3);
    ASSERT_TRUE(connector_.Transact(&write));
    // The server got the body exactly: address, code, data; no CRC behind it.
    EXPECT_EQ(client_.lastRequest, (std::vector<uint8_t>{0, 3, 1, 2, 3}));

    CRequestPacket read;
    read.InitCommand(0, 4, 100);
    ASSERT_TRUE(connector_.Transact(&read));
    EXPECT_EQ(read.GetAnswer().GetRemaining(), 3u);
    EXPECT_EQ(read.GetAnswer().GetCurrent()[2], 3);
    auto requests = engine_.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].plain);

    ASSERT_TRUE(connector_.Close());
    EXPECT_EQ(connector_.GetDeviceId(), -1);
}

TEST_F(LanChannelTest, Failures) {
    CRequestPacket packet;

    client_.connected = false;
    EXPECT_FALSE(connector_.Open());
    EXPECT_EQ(TakeLines(connector_).back(), "2|-1|Необходимо установить соединение с сервером ПЦН");
    channel_.SetServerClient(nullptr);
    EXPECT_FALSE(channel_.Open(1234));
    channel_.SetServerClient(&client_);
    client_.connected = true;

    // An empty server answer gives the connector three bytes: too short.
    client_.emptyAnswer = true;
    packet.InitCommand(0, 14, 100);
    EXPECT_FALSE(connector_.Transact(&packet));
    EXPECT_EQ(TakeLines(connector_), std::vector<std::string>{"2|14|Неверный формат ответа"});
    client_.emptyAnswer = false;
}

// A failed server request tells the library's reason, or the channel's own where the library
// has none; never the reason of the request before it.
TEST_F(LanChannelTest, EveryFailedRequestHasItsOwnReason) {
    struct Case {
        const char* name;
        int result;         // the library's result of the transparent request
        const char* text;   // the library's text of its last failure
        bool connected;     // the session still reports its connection
        bool client;        // the channel still has the server connection
        const char* shown;  // the failure line
    };
    const Case cases[] = {
        {"library's text", 1, "Сервер: устройство недоступно", true, true,
         "Сервер: устройство недоступно"},
        {"no text, connected", 3, "", true, true, "Сервер ПЦН не выполнил запрос. Код = 3"},
        {"library's text again", 1, "Прибор не отвечает", true, true, "Прибор не отвечает"},
        {"no server connection", 0, "Прибор не отвечает", true, false,
         "Необходимо установить соединение с сервером ПЦН"},
        {"no text, session gone", 8, "", false, true,
         "Необходимо установить соединение с сервером ПЦН"},
    };
    ASSERT_TRUE(connector_.Open());
    TakeLines(connector_);
    for (const Case& c : cases) {
        client_.failWith = c.result;
        client_.text = c.text;
        client_.connected = c.connected;
        channel_.SetServerClient(c.client ? &client_ : nullptr);
        CRequestPacket packet;
        packet.InitCommand(0, 14, 100);
        EXPECT_FALSE(connector_.Transact(&packet)) << c.name;
        EXPECT_EQ(TakeLines(connector_), std::vector<std::string>{std::string("2|14|") + c.shown})
            << c.name;
    }
}

}  // namespace
