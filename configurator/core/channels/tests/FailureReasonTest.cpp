// The reason shown for a failed channel operation is that operation's own: the channel's text,
// or the connector's where the channel gave none; never the text of an earlier failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "link/ConnectorDevice.h"
#include "protocol/RequestPacket.h"

namespace {

// A channel whose failing operations leave the reason they are given, or none.
class CScriptedChannel : public CConnectorDevice {
public:
    CScriptedChannel() : CConnectorDevice(nullptr, kPortSection) {}

    uint32_t GetFlags() const override { return flags; }
    int SoftRequest(const uint8_t*, size_t, int&, int&) override { return -2; }
    bool Transact(CRequestPacket*) override { return Finish(transactOk); }
    bool Open(int) override { return Finish(openOk); }
    bool Close() override { return Finish(closeOk); }

    uint32_t flags = kNoAuthentication | kPlainPayload;
    bool openOk = true;
    bool transactOk = true;
    bool closeOk = true;
    std::string reason;  // left by the next failure; empty: none

private:
    bool Finish(bool ok) {
        if (!ok && !reason.empty()) {
            SetError(reason);
        }
        return ok;
    }
};

// The failure lines among the connector's messages.
std::vector<std::string> FailureLines(CConnector& connector) {
    std::vector<std::string> failures;
    for (const std::string& line : TakeLines(connector)) {
        if (line.starts_with("2|")) {
            failures.push_back(line);
        }
    }
    return failures;
}

TEST(FailureReason, EachFailureShowsItsOwnReason) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    CScriptedChannel channel;
    CConnector connector;
    connector.SetChannel(&channel);
    connector.SetTimeout(100);
    auto request = [&] {
        CRequestPacket packet;
        packet.InitCommand(0, 14, 100);
        connector.Transact(&packet);
    };
    struct Case {
        const char* name;
        std::function<void()> fail;  // makes the operation fail, then runs it
        std::string withReason;      // the failure line when the channel tells why
        std::string withoutReason;   // the failure line when it does not
    };
    const Case cases[] = {
        {"open",
         [&] {
             channel.openOk = false;
             connector.Open();
         },
         "2|-1|первая причина", "2|-1|Невозможно открыть порт соединения"},
        {"authentication",
         [&] {
             channel.flags = 0;
             channel.transactOk = false;
             connector.Open();
         },
         "2|-1|первая причина", "2|-1|Не удалось передать запрос"},
        {"request",
         [&] {
             ASSERT_TRUE(connector.Open());
             channel.transactOk = false;
             request();
         },
         "2|14|первая причина", "2|14|Не удалось передать запрос"},
        {"close",
         [&] {
             channel.closeOk = false;
             connector.Close();
         },
         "2|-1|первая причина", "2|-1|Невозможно закрыть соединение"},
        {"firmware open",
         [&] {
             channel.flags = CConnectorDevice::kSoftMode;
             channel.openOk = false;
             connector.OpenForFirmware();
         },
         "2|-1|Невозможно открыть порт соединения: первая причина",
         "2|-1|Невозможно открыть порт соединения"},
    };
    for (const Case& c : cases) {
        for (const bool told : {true, false}) {
            // Everything works again but the text the last failure left.
            channel.flags = CConnectorDevice::kNoAuthentication | CConnectorDevice::kPlainPayload;
            channel.openOk = channel.transactOk = channel.closeOk = true;
            channel.reason = told ? "первая причина" : "";
            connector.SetDeviceId(1234);
            c.fail();
            EXPECT_EQ(FailureLines(connector),
                      std::vector<std::string>{told ? c.withReason : c.withoutReason})
                << c.name << (told ? " with a reason" : " without one");
        }
    }
}

}  // namespace
