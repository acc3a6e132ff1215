#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChannelSession.h"
#include "FastModem.h"
#include "ModemDeviceSimulator.h"
#include "PseudoTerminal.h"
#include "RecordingModemPeer.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/serial/Modem.h"
#include "link/Protocol.h"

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

// What a modem on the far end of a pseudo-terminal does once it has been asked to dial.
enum class DialPeer {
    kSilent,         // never answers
    kOkOnly,         // "OK", then nothing
    kRingsForever,   // "RING" lines without end
    kLetters,        // letters without a line end, without end
    kOkThenLetters,  // "OK", then letters without a line end
};

// The Modem channel's port: the modem's end of the line, at 9600 baud.
void AimModemAt(CConfig& config, const std::string& path) {
    config.SetValue("Channel.Modem", "Port", path);
    config.SetValue("Channel.Modem", "Speed", "9600");
}

// A modem peer on a pseudo-terminal: it answers the set-up lines with nothing, and the dial as
// told, until it is destroyed.
class CDialPeer {
public:
    explicit CDialPeer(DialPeer behaviour) : thread_([this, behaviour] { Run(behaviour); }) {}
    ~CDialPeer() {
        done_ = true;
        thread_.join();
    }
    const std::string& Path() const { return terminal_.Path(); }
    bool AskedToDial() const { return askedToDial_; }

private:
    void Run(DialPeer behaviour) {
        if (terminal_.ReadUntil("atd", 30000).find("atd") == std::string::npos) {
            return;
        }
        askedToDial_ = true;
        if (behaviour == DialPeer::kOkOnly || behaviour == DialPeer::kOkThenLetters) {
            terminal_.Write("\r\nOK\r\n");
        }
        const std::string letters(4096, 'A');
        // Bounded: the test ends long before.
        for (int i = 0; i < 60000 && !done_; ++i) {
            switch (behaviour) {
                case DialPeer::kRingsForever:
                    terminal_.Write("\r\nRING\r\n");
                    break;
                case DialPeer::kLetters:
                case DialPeer::kOkThenLetters:
                    // Not waiting for room: what the line cannot take is dropped.
                    (void)!::write(terminal_.MasterFd(), letters.data(), letters.size());
                    break;
                default:
                    break;
            }
            terminal_.Drain(1);
        }
    }

    devsim::PseudoTerminal terminal_;
    std::atomic<bool> askedToDial_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// "Отмена" while the modem channel waits for the modem's answer to the dial: the opening ends as
// a failed dial at once, long before the dial's own wait of 60 s could run out, whatever the
// modem says meanwhile.
TEST(ModemDialStop, EndsTheOpeningWithoutWaitingForTheAnswer) {
    const struct {
        const char* name;
        DialPeer behaviour;
    } cases[] = {{"silent", DialPeer::kSilent},
                 {"OK only", DialPeer::kOkOnly},
                 {"rings forever", DialPeer::kRingsForever},
                 {"letters without line ends", DialPeer::kLetters},
                 {"OK, then letters without line ends", DialPeer::kOkThenLetters}};
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDialPeer peer(c.behaviour);
        CConfig config;
        AimModemAt(config, peer.Path());
        ModemTimings timings;
        timings.dialMs = 60000;  // the modem's own wait
        auto modem = std::make_unique<CModem>();
        modem->SetTimings(timings);
        CPortConnectorDevice channel(&config, "Channel.Modem", std::move(modem));
        channel.SetTimings(FastModemChannelTimings());
        channel.SetDialNumber("5551234");
        CConnector connector;
        PrepareJob(connector, channel);

        std::atomic<bool> ended{false};
        std::thread worker([&] {
            EXPECT_FALSE(connector.Open());
            ended = true;
        });
        // Once the modem has been asked to dial and the dial waits.
        for (int i = 0; i < 30000 && !peer.AskedToDial(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(peer.AskedToDial());
        PressCancel(connector, channel);
        // The limit is half the dial's wait: only the stop can end it in time.
        for (int i = 0; i < 3000 && !ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(ended) << "the dial still waits for the modem";
        worker.join();
        EXPECT_EQ(
            TakeLines(connector),
            (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал DATA) ...",
                                      "2|-1|Невозможно установить соединение"}));
    }
}

// True once the record holds a whole stream frame ("RVRV", its length, and that many bytes).
bool HoldsWholeFrame(const std::string& record) {
    const size_t at = record.find("RVRV");
    if (at == std::string::npos || record.size() < at + 6) {
        return false;
    }
    const size_t length = static_cast<uint8_t>(record[at + 4]) |
                          static_cast<size_t>(static_cast<uint8_t>(record[at + 5])) << 8;
    return record.size() >= at + 4 + length;
}

// "Отмена" during each wait of the modem channel's opening: from then on the line carries
// nothing, but the hang-up of a call that was made.
TEST(ModemStop, NothingButTheHangUpOfACallMadeReachesTheLineAfterTheStop) {
    const std::string setUp = std::string(CPortConnectorDevice::kModemSetup) + "\r";
    const std::string init = "AT+CBST=71,0,1\r";
    const std::string dial = "atd5551234\r";
    const std::string ok = "\r\nOK\r\n";
    using Record = std::function<bool(const std::string&)>;
    const auto lastCarried = [](std::string line) -> Record {
        return [line](const std::string& record) { return record.ends_with(line); };
    };
    const struct {
        const char* name;
        CRecordingModemPeer::Replies replies;
        Record stopOnce;    // the stop comes once the line's record is so
        std::string after;  // what the line carries after the stop
    } cases[] = {
        {"the set-up string's wait", {}, lastCarried(setUp), ""},
        {"the init string's wait", {{setUp, ok}}, lastCarried(init), ""},
        {"the dial's wait", {{setUp, ok}, {init, ok}}, lastCarried(dial), ""},
        {"the first request of a call made",
         {{setUp, ok}, {init, ok}, {dial, "\r\nCONNECT 9600\r\n"}, {"ath0\r", ok}},
         HoldsWholeFrame,
         "+++ath0\r"},
    };
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingModemPeer peer(c.replies);
        CConfig config;
        AimModemAt(config, peer.Path());
        CPortConnectorDevice channel(&config, "Channel.Modem", MakeFastModem());
        ChannelTimings timings;
        timings.modemAnswerMs = testsupport::kWaitLimitMs;  // only an answer or the stop ends it
        channel.SetTimings(timings);
        channel.SetDialNumber("5551234");
        channel.SetInitString("AT+CBST=71,0,1");
        CConnector connector;
        PrepareJob(connector, channel, 4 * testsupport::kWaitLimitMs);

        std::atomic<bool> ended{false};
        std::thread worker([&] {
            if (connector.Open()) {
                connector.Close();
            }
            ended = true;
        });
        EXPECT_TRUE(testsupport::WaitUntil([&] { return c.stopOnce(peer.Received()); }));
        const std::string beforeStop = peer.Received();
        PressCancel(connector, channel);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ended.load(); }));
        worker.join();
        const std::string all = peer.ReceivedBeforeMark();
        ASSERT_TRUE(all.starts_with(beforeStop));
        EXPECT_EQ(::testing::PrintToString(all.substr(beforeStop.size())),
                  ::testing::PrintToString(c.after));
    }
}

// The modem's line goes away while the channel waits for its answer to the set-up string: the
// opening ends at once with the reason, and nothing more is tried on the line.
TEST(ModemLineLoss, DuringTheSetUpWaitEndsTheOpeningWithTheReason) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder{folder.Path()};
    devsim::PseudoTerminal line;
    CConfig config;
    AimModemAt(config, line.Path());
    CPortConnectorDevice channel(&config, "Channel.Modem", MakeFastModem());
    ChannelTimings timings;
    timings.modemAnswerMs = testsupport::kWaitLimitMs;  // only the loss ends it in time
    channel.SetTimings(timings);
    channel.SetDialNumber("5551234");
    CConnector connector;
    PrepareJob(connector, channel);

    std::atomic<bool> ended{false};
    bool opened = true;
    std::thread worker([&] {
        opened = connector.Open();
        ended = true;
    });
    const std::string setUp = std::string(CPortConnectorDevice::kModemSetup) + "\r";
    EXPECT_EQ(line.ReadUntil(setUp, testsupport::kWaitLimitMs), setUp);
    const std::string path = line.Path();
    line.Close();
    const bool endedByItself = testsupport::WaitUntil([&] { return ended.load(); });
    EXPECT_TRUE(endedByItself) << "the opening still waits for the modem";
    if (!endedByItself) {
        PressCancel(connector, channel);
    }
    worker.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(
        TakeLines(connector),
        (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал DATA) ...",
                                  "2|-1|Связь с прибором потеряна: порт " + path + " отключён"}));
}

}  // namespace
