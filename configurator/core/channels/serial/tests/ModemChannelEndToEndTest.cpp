#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModemDeviceSimulator.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/serial/Modem.h"
#include "ChannelSession.h"
#include "FastModem.h"

namespace {

using devsim::DialOutcome;
using devsim::ModemBehaviour;

// The configurator's Modem channel against the simulated transmitter behind an emulated modem,
// with short waits on both sides.
class ModemChannelEndToEnd : public ::testing::Test {
protected:
    void Start(ModemBehaviour behaviour, const std::string& speed = "9600") {
        behaviour.escapeSilenceMs = 30;
        simulator = std::make_unique<devsim::CModemDeviceSimulator>(engine, behaviour);
        std::string error;
        ASSERT_TRUE(simulator->Start(error)) << error;

        channel = std::make_unique<CPortConnectorDevice>(&config, "Channel.Modem", MakeFastModem());
        channel->SetTimings(FastModemChannelTimings());

        config.SetValue("Channel.Modem", "Port", simulator->GetPath());
        config.SetValue("Channel.Modem", "Speed", speed);
        channel->SetDialNumber("5551234");
        channel->SetInitString("AT+CBST=71,0,1");
        PrepareJob(connector, *channel);
    }
    std::vector<std::string> Commands() const { return simulator->GetModem().GetCommands(); }

    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    std::shared_ptr<devsim::CDeviceEngine> engine = std::make_shared<devsim::CDeviceEngine>();
    std::unique_ptr<devsim::CModemDeviceSimulator> simulator;
    CConfig config;
    std::unique_ptr<CPortConnectorDevice> channel;
    CConnector connector;
};

TEST_F(ModemChannelEndToEnd, DialsRunsTheJobAndHangsUp) {
    Start({});
    RunWholeJob(connector, *engine, "Соединение через канал DATA");
    const auto& modem = simulator->GetModem();
    EXPECT_EQ(Commands(), (std::vector<std::string>{CPortConnectorDevice::kModemSetup,
                                                    "AT+CBST=71,0,1", "atd5551234", "ath0"}));
    EXPECT_EQ(modem.GetDialledNumber(), "5551234");
    EXPECT_EQ(modem.GetConnectCount(), 1);
    EXPECT_EQ(modem.GetEscapeCount(), 1);
    EXPECT_EQ(modem.GetHangUpCount(), 1);
    EXPECT_FALSE(modem.InDataPhase());
}

TEST_F(ModemChannelEndToEnd, DialsAtASpeedThatTermiosHasNoConstantFor) {
    Start({}, "14400");
    RunWholeJob(connector, *engine, "Соединение через канал DATA");
    EXPECT_EQ(simulator->GetModem().GetDialledNumber(), "5551234");
}

TEST_F(ModemChannelEndToEnd, OkFollowedLaterByConnectStillConnects) {
    ModemBehaviour behaviour;
    behaviour.dial = DialOutcome::kOkThenConnect;
    behaviour.connectDelayMs = 50;
    behaviour.connectText = "CONNECT 9600/ARQ";
    Start(behaviour);
    RunWholeJob(connector, *engine, "Соединение через канал DATA");
}

TEST_F(ModemChannelEndToEnd, AFailedDialIsReported) {
    for (DialOutcome outcome :
         {DialOutcome::kNoCarrier, DialOutcome::kBusy, DialOutcome::kNoDialTone}) {
        ModemBehaviour behaviour;
        behaviour.dial = outcome;
        Start(behaviour);
        EXPECT_FALSE(connector.Open());
        EXPECT_EQ(
            TakeLines(connector),
            (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал DATA) ...",
                                      "2|-1|Невозможно установить соединение"}));
        EXPECT_EQ(engine->GetRequests().size(), 0u);
        channel.reset();
        simulator.reset();
    }
}

TEST_F(ModemChannelEndToEnd, AModemSilentToTheSetUpStillDials) {
    ModemBehaviour behaviour;
    behaviour.answersSetup = false;
    Start(behaviour);
    RunWholeJob(connector, *engine, "Соединение через канал DATA");
    EXPECT_EQ(Commands().front(), CPortConnectorDevice::kModemSetup);
}

TEST_F(ModemChannelEndToEnd, OpenForFirmwareStopsAtASilentModem) {
    ModemBehaviour behaviour;
    behaviour.answersAt = false;
    Start(behaviour);
    EXPECT_FALSE(channel->OpenForFirmware(kSimDeviceId));
    EXPECT_EQ(channel->GetErrorText(), "Модем не отвечает");
    EXPECT_EQ(Commands(), std::vector<std::string>{"at"});

    behaviour.answersAt = true;
    Start(behaviour);
    EXPECT_TRUE(channel->OpenForFirmware(kSimDeviceId)) << channel->GetErrorText();
    EXPECT_EQ(Commands().front(), "at");
    EXPECT_TRUE(channel->Close());
}

}  // namespace
