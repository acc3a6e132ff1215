/*
 * Tests the serial and modem channel through a scripted modem that records each call as a line of
 * text, so a test compares the exact order of open, send, wait, dial, hang-up and close. Settings
 * come from a CConfig section. The tests show which settings errors stop Open before the modem is
 * touched and how OpenForFirmware probes the modem first. They also show that a request without a
 * stream protocol is never sent. The last two tests cover a USB channel without its report device
 * and the opening line written for each channel section.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/UsbConnectorDevice.h"
#include "protocol/RequestPacket.h"

namespace {

// A modem that records what the channel asks of it.
class CScriptedModem : public CModemLowerDevice {
public:
    // Keeps a reference to the caller's vector, which must outlive the modem. The fixture declares
    // calls_ before channel_, so the channel that owns the modem is destroyed first.
    explicit CScriptedModem(std::vector<std::string>& calls) : calls_(calls) {}

    bool Open(const std::string& port, int speed) override {
        calls_.push_back("open " + port + " " + std::to_string(speed));
        return openOk;
    }
    void Close() override { calls_.push_back("close"); }
    bool SendCommand(std::string_view text, bool addCr) override {
        calls_.push_back("send " + std::string(text) + (addCr ? "<CR>" : ""));
        return true;
    }
    // Returns answers however long the wait, so false stands for a modem that is silent on every
    // command line.
    bool Wait(uint32_t /*milliseconds*/) override {
        calls_.push_back("wait");
        return answers;
    }
    // Records "-" for a null number and " skip" when asked to skip. The result is -1 when the dial
    // succeeds and 3 when it fails.
    bool Dial(const char* number, bool skip, int& result) override {
        calls_.push_back(std::string("dial ") + (number != nullptr ? number : "-") +
                         (skip ? " skip" : ""));
        result = dialOk ? -1 : 3;
        return dialOk;
    }
    bool HangUp(bool escape) override {
        calls_.push_back(escape ? "hang up with escape" : "hang up");
        return true;
    }

    bool openOk = true;
    bool answers = false;  // a modem that never answers a command line
    bool dialOk = true;

private:
    std::vector<std::string>& calls_;
};

class PortChannelTest : public ::testing::Test {
protected:
    // Gives the Channel.Modem section a port and a speed so that Open passes its settings checks.
    // modem_ stays valid because channel_ owns the modem for the fixture's lifetime.
    void SetUp() override {
        config_.SetValue("Channel.Modem", "Port", "/dev/ttyS0");
        config_.SetValue("Channel.Modem", "Speed", "9600");
        auto modem = std::make_unique<CScriptedModem>(calls_);
        modem_ = modem.get();
        channel_ =
            std::make_unique<CPortConnectorDevice>(&config_, "Channel.Modem", std::move(modem));
    }
    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    CConfig config_;
    std::vector<std::string> calls_;
    CScriptedModem* modem_ = nullptr;
    std::unique_ptr<CPortConnectorDevice> channel_;
};

// The set-up command as it appears in calls_, with the <CR> the scripted modem appends.
const std::string kSetup = std::string("send ") + CPortConnectorDevice::kModemSetup + "<CR>";

TEST_F(PortChannelTest, ModemThatNeverAnswersTheSetUpStillDials) {
    channel_->SetDialNumber("5551234");
    channel_->SetInitString("AT+CGATT=0");
    // Without any answer, the channel still sends the set-up, then the init string, and dials.
    // Close hangs up with the escape before it closes the port.
    EXPECT_TRUE(channel_->Open(1));
    EXPECT_EQ(calls_, (std::vector<std::string>{"open /dev/ttyS0 9600", kSetup, "wait",
                                                "send AT+CGATT=0<CR>", "wait", "dial 5551234"}));
    calls_.clear();
    EXPECT_TRUE(channel_->Close());
    EXPECT_EQ(calls_, (std::vector<std::string>{"hang up with escape", "close"}));
}

TEST_F(PortChannelTest, OpenForFirmwareStopsAtASilentModem) {
    channel_->SetDialNumber("5551234");
    // OpenForFirmware first sends "at". On silence it closes the port and reports that the modem
    // does not answer. Once the modem answers, the set-up and the dial follow, six calls in all.
    EXPECT_FALSE(channel_->OpenForFirmware(1));
    EXPECT_EQ(channel_->GetErrorText(), "Модем не отвечает");
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"open /dev/ttyS0 9600", "send at<CR>", "wait", "close"}));
    calls_.clear();
    modem_->answers = true;
    EXPECT_TRUE(channel_->OpenForFirmware(1));
    EXPECT_EQ(calls_.size(), 6u);  // open, at, wait, set-up, wait, dial
}

TEST_F(PortChannelTest, PlainSerialLineGoesStraightToDataMode) {
    EXPECT_TRUE(channel_->OpenForFirmware(1));
    // With no dial number set, the channel asks the modem to skip dialling, which leaves a plain
    // line in data mode. Close only closes the port.
    EXPECT_EQ(calls_, (std::vector<std::string>{"open /dev/ttyS0 9600", "dial - skip"}));
    calls_.clear();
    EXPECT_TRUE(channel_->Close());
    EXPECT_EQ(calls_, std::vector<std::string>{"close"});
}

TEST_F(PortChannelTest, OpenFailures) {
    const std::string where = ": задайте его в окне «Настройки»";
    struct Case {
        const char* name;
        std::optional<std::string> port;  // nullopt: no such key
        std::optional<std::string> speed;
        bool openOk;
        bool dialOk;
        std::string error;
        size_t calls;
    };
    // Each failure follows another one, whose reason it never shows.
    const Case cases[] = {
        {"no settings at all", std::nullopt, std::nullopt, true, true,
         "Не заданы параметры «Порт» и «Скорость»: задайте их в окне «Настройки»", 0},
        {"port does not open", "/dev/ttyS0", "9600", false, true, "Невозможно открыть порт", 1},
        {"speed 0 touches no port", "/dev/ttyS0", "0", true, true,
         "Неверно задан параметр «Скорость»" + where, 0},
        {"dial fails", "/dev/ttyS0", "9600", true, false, "Невозможно установить соединение", 5},
        {"no speed", "/dev/ttyS0", std::nullopt, true, true, "Не задан параметр «Скорость»" + where,
         0},
        {"speed not a number", "/dev/ttyS0", "быстро", true, true,
         "Неверно задан параметр «Скорость»" + where, 0},
        {"empty port", "", "9600", true, true, "Не задан параметр «Порт»" + where, 0},
        {"no port, negative speed", std::nullopt, "-9600", true, true,
         "Не задан параметр «Порт», неверно задан параметр «Скорость»: задайте их в окне "
         "«Настройки»",
         0},
    };
    // Removes the key before setting it, so nullopt leaves the key absent and not empty.
    auto put = [&](const char* key, const std::optional<std::string>& value) {
        config_.RemoveValue("Channel.Modem", key);
        if (value) {
            config_.SetValue("Channel.Modem", key, *value);
        }
    };
    // The expected call count tells where Open stopped. 0 means the settings checks stopped it
    // before the port was touched, 1 means only the port's open was tried, and 5 means the dial
    // failed after the set-up.
    for (const Case& c : cases) {
        calls_.clear();
        put("Port", c.port);
        put("Speed", c.speed);
        modem_->openOk = c.openOk;
        modem_->dialOk = c.dialOk;
        channel_->SetDialNumber("1");
        EXPECT_FALSE(channel_->Open(1)) << c.name;
        EXPECT_EQ(channel_->GetErrorText(), c.error) << c.name;
        EXPECT_EQ(calls_.size(), c.calls) << c.name;
        if (c.calls == 0) {
            // The firmware's open checks the same settings before the modem test.
            EXPECT_FALSE(channel_->OpenForFirmware(1)) << c.name;
            EXPECT_EQ(channel_->GetErrorText(), c.error) << c.name;
            EXPECT_TRUE(calls_.empty()) << c.name;
        }
    }
    // Without an ini store every setting is missing.
    CPortConnectorDevice withoutStore(nullptr, "Channel.Port");
    EXPECT_FALSE(withoutStore.Open(1));
    EXPECT_EQ(withoutStore.GetErrorText(),
              "Не заданы параметры «Порт» и «Скорость»: задайте их в окне «Настройки»");
    CPortConnectorDevice withoutModem(&config_, "Channel.Port");
    // With no modem at all, Open fails at the port even with valid settings, and Close still
    // succeeds.
    withoutModem.SetModem(nullptr);
    config_.SetValue("Channel.Port", "Port", "COM1");
    config_.SetValue("Channel.Port", "Speed", "115200");
    EXPECT_FALSE(withoutModem.Open(1));
    EXPECT_EQ(withoutModem.GetErrorText(), "Невозможно открыть порт");
    EXPECT_TRUE(withoutModem.Close());
    // By default the channel drives a serial port of its own, which tells why it cannot open.
    CPortConnectorDevice ownPort(&config_, "Channel.Port");
    config_.SetValue("Channel.Port", "Port", "/dev/irvak-no-such-port");
    EXPECT_FALSE(ownPort.Open(1));
    EXPECT_EQ(ownPort.GetErrorText(),
              "Невозможно открыть порт: /dev/irvak-no-such-port не существует");
}

// A request on a channel that has no stream protocol bound (none attached, or the firmware
// mode's) is not sent, and says so whatever failed before it.
TEST_F(PortChannelTest, ARequestWithoutAStreamProtocolIsNotSent) {
    CConnector connector;
    CRequestPacket packet;
    packet.InitCommand(0, 14, 100);
    // SetError plants an earlier failure, which the transaction replaces with its own reason. It
    // does so with no protocol attached and again after a soft protocol is attached. calls_ stays
    // empty, so nothing reaches the modem.
    channel_->SetError("Нет ответа на запрос");
    EXPECT_FALSE(channel_->Transact(&packet));
    EXPECT_EQ(channel_->GetErrorText(), "Не удалось передать запрос");
    channel_->AttachSoftProtocol(connector.CreateSoftProtocol());
    channel_->SetError("Нет ответа на запрос");
    EXPECT_FALSE(channel_->Transact(&packet));
    EXPECT_EQ(channel_->GetErrorText(), "Не удалось передать запрос");
    EXPECT_TRUE(calls_.empty());
}

TEST(UsbChannel, WithoutItsReportDeviceCannotOpen) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    CUsbConnectorDevice channel(nullptr, "Channel.USB");
    // With no report device, Open fails with the generic reason, Close still returns true and no
    // protocol is left bound.
    channel.SetUsbDevice(nullptr);
    EXPECT_FALSE(channel.Open(1));
    EXPECT_EQ(channel.GetErrorText(), "Невозможно открыть устройство");
    EXPECT_TRUE(channel.Close());
    EXPECT_EQ(channel.GetProtocol(), nullptr);
}

// The opening line names the channel by its section.
TEST(ConnectorLines, OpeningDescribesTheChannel) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    CConfig config;
    struct Case {
        const char* section;
        const char* description;
    };
    const Case cases[] = {
        {"Channel.Port", "Соединение через адаптер"},
        {"Channel.Modem", "Соединение через канал DATA"},
        {"Channel.Other", ""},
    };
    // The config holds no settings, so every Open fails, but the opening line that names the
    // section's description is written first; an unknown section gives an empty description.
    CConnector connector;
    for (const Case& c : cases) {
        CPortConnectorDevice channel(&config, c.section);
        connector.SetChannel(&channel);
        connector.SetDeviceId(7);
        EXPECT_FALSE(connector.Open());
        EXPECT_EQ(TakeLines(connector).front(),
                  std::string("0|-1|Открытие соединения (") + c.description + ") ...");
    }
    EXPECT_EQ(CConnector::DescribeChannel("Channel.USB"), "Соединение через канал USB");
    // Without a channel, Open fails before it writes any line.
    connector.SetChannel(nullptr);
    EXPECT_FALSE(connector.Open());
    EXPECT_TRUE(TakeLines(connector).empty());
}

}  // namespace
