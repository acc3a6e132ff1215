/*
 * Runs the firmware upload job end to end. CLoadSoftwareProcessor drives a CConnector whose
 * channel reaches a simulated transmitter over TCP, a USB or serial pseudo-terminal, or a client
 * that relays through the station server. A CFirmwareReceiver installed on the simulator's engine
 * records each block it gets and answers as its script says: busy, error results, a resume index,
 * a preferred block size or a settings-base check. Each test compares the connector's
 * "kind|-1|text" lines with ones built by Opening, Packets, Success and Failure, and the device's
 * blocks with Blocks().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "LineFrontEnd.h"
#include "RelayServerClient.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "TransferTestSupport.h"
#include "UsbDeviceSimulator.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/LanConnectorDevice.h"
#include "channels/NetConnectorDevice.h"
#include "channels/PortConnectorDevice.h"
#include "channels/UsbConnectorDevice.h"
#include "jobs/FirmwareFile.h"
#include "jobs/LoadSoftwareProcessor.h"

namespace {

// Given to the connector in Aim; it pairs with the device ID 1234 that Upload sets.
constexpr uint32_t kPasswordKey = 0x101211DD;  // "85207" with DeviceID 1234

// A simulated transmitter that takes kind-10 firmware blocks, and the channel that reaches it.
class Target {
public:
    virtual ~Target() = default;
    // Start brings up the simulated side and writes into config_ whatever the channel needs to
    // reach it. Aim uses the channel only after Start returns true.
    virtual bool Start(std::string& error) = 0;
    virtual devsim::CDeviceEngine& Engine() = 0;
    virtual CConnectorDevice& Channel() = 0;
    virtual std::string Description() const = 0;

protected:
    // Every channel is built with a pointer to this config and reads its section from it. Base
    // members are built before derived ones, so the pointer is valid in the derived initializers.
    CConfig config_;
};

class NetTarget : public Target {
public:
    bool Start(std::string& error) override {
        // Port 0 lets the simulator pick a free port, and GetPort then reports the port it bound.
        if (!simulator_.Start(0, error)) {
            return false;
        }
        config_.SetValue("Channel.NET", "Host", "127.0.0.1");
        config_.SetValue("Channel.NET", "Port", std::to_string(simulator_.GetPort()));
        return true;
    }
    devsim::CDeviceEngine& Engine() override { return simulator_.GetEngine(); }
    CConnectorDevice& Channel() override { return channel_; }
    std::string Description() const override { return "Соединение через канал TCP/IP"; }
    void Stop() { simulator_.Stop(); }

private:
    devsim::CTcpDeviceSimulator simulator_;
    CNetConnectorDevice channel_{&config_, "Channel.NET"};
};

// A simulated transmitter behind a line front end on a pseudo-terminal, reached by a channel that
// opens that terminal.
template <class Simulator, class ChannelDevice>
class LineTarget : public Target {
public:
    // The section passed here is the same one that Configure writes the terminal path into.
    LineTarget(const char* section, std::string description)
        : channel_(&config_, section), description_(std::move(description)) {}
    bool Start(std::string& error) override {
        if (!simulator_.Start(error)) {
            return false;
        }
        // GetPath is the pseudo-terminal the simulator opened. Configure stores it where the
        // channel will look for it.
        Configure(simulator_.GetPath());
        return true;
    }
    devsim::CDeviceEngine& Engine() override { return *engine_; }
    CConnectorDevice& Channel() override { return channel_; }
    std::string Description() const override { return description_; }

protected:
    virtual void Configure(const std::string& path) = 0;

private:
    // Declared before simulator_ because members are built in declaration order; the other way
    // round, the simulator would get an empty pointer.
    std::shared_ptr<devsim::CDeviceEngine> engine_ = std::make_shared<devsim::CDeviceEngine>();
    Simulator simulator_{engine_};
    ChannelDevice channel_;
    const std::string description_;
};

class UsbTarget : public LineTarget<devsim::CUsbDeviceSimulator, CUsbConnectorDevice> {
public:
    UsbTarget() : LineTarget("Channel.USB", "Соединение через канал USB") {}

protected:
    void Configure(const std::string& path) override {
        config_.SetValue("Channel.USB", "Device", path);
    }
};

// A control panel behind the Port channel's serial line takes kind-10 blocks too.
class PortTarget : public LineTarget<devsim::CSerialDeviceSimulator, CPortConnectorDevice> {
public:
    PortTarget() : LineTarget("Channel.Port", "Соединение через адаптер") {}

protected:
    void Configure(const std::string& path) override {
        config_.SetValue("Channel.Port", "Port", path);
        // The serial line needs a speed as well as the terminal path.
        config_.SetValue("Channel.Port", "Speed", "115200");
    }
};

// The station server relays the blocks: neither CRC nor scrambling, no authentication.
class LanTarget : public Target {
public:
    // The channel sends through client_, which hands requests to engine_. Nothing has to be
    // started, so Start only returns true.
    LanTarget() { channel_.SetServerClient(&client_); }
    bool Start(std::string&) override { return true; }
    devsim::CDeviceEngine& Engine() override { return engine_; }
    CConnectorDevice& Channel() override { return channel_; }
    std::string Description() const override { return "Соединение через TCP/IP сервера ПЦН"; }

private:
    devsim::CDeviceEngine engine_;
    // engine_ is declared first, so the client binds to an engine that is already built.
    CRelayServerClient client_{engine_};
    CLanConnectorDevice channel_{&config_, "Channel.Lan"};
};

std::unique_ptr<Target> MakeTarget(const std::string& name) {
    if (name == "NET") {
        return std::make_unique<NetTarget>();
    }
    if (name == "USB") {
        return std::make_unique<UsbTarget>();
    }
    if (name == "Port") {
        return std::make_unique<PortTarget>();
    }
    // Any other name, including the "LAN" used by the filler test, gets the relay target.
    return std::make_unique<LanTarget>();
}

// Firmware uploads in kind-10 blocks through the real connector and channels.
class FirmwareUploadTest : public ::testing::Test {
protected:
    // Reassigning target_ destroys any previous target along with its channel.
    void Aim(const std::string& channel) {
        target_ = MakeTarget(channel);
        std::string error;
        ASSERT_TRUE(target_->Start(error)) << error;
        connector_.SetChannel(&target_->Channel());
        // The channel passes the data it receives to the connector through the protocol attached
        // here.
        target_->Channel().AttachProtocol(connector_.CreateStreamProtocol());
        ChannelTimings timings;
        // The firmware answer wait is raised to the test limit so that a slow run does not become
        // a transfer failure. Tests that want failures lower it again afterwards.
        timings.firmwareAnswerMs = testsupport::kWaitLimitMs;
        target_->Channel().SetTimings(timings);
        connector_.SetPasswordKey(kPasswordKey);
        connector_.SetTimeout(testsupport::kWaitLimitMs);
    }

    // Runs the job on a file with this body, prepared as the job set-up prepares it for a
    // kind-10 upload.
    std::vector<std::string> Upload(const std::vector<uint8_t>& body,
                                    devsim::FirmwareScript script = {}, int blockSize = 1024,
                                    bool filler = false, bool continuous = false,
                                    bool settingsBaseFlag = false) {
        // A fresh receiver for each upload, so Blocks() and the received body reflect only this
        // run.
        receiver_ = std::make_unique<devsim::CFirmwareReceiver>(std::move(script));
        receiver_->Install(target_->Engine());
        devsim::FirmwareImageSpec spec;
        spec.body = body;
        spec.settingsBaseFlag = settingsBaseFlag;
        file_ = devsim::MakeFirmwareFile(spec);
        // The job gets a copy with the body unwhitened, as the job set-up prepares it. file_ keeps
        // the whitened original so tests can read its plain header.
        std::vector<uint8_t> prepared = file_;
        RemoveBodyWhitening(prepared);
        connector_.SetDeviceId(1234);
        // jobHost_ is host_ unless a test points it at another host for one run.
        job_ = std::make_unique<CLoadSoftwareProcessor>(*jobHost_, prepared, continuous);
        job_->SetBlockSize(blockSize);
        job_->SetFiller(filler);
        job_->SetTimings(timings_);
        RunJob(*job_, connector_);
        return TakeLines(connector_);
    }

    std::vector<std::string> Opening() const {
        return {"0|-1|Открытие соединения (" + target_->Description() + ") ...", "1|-1| - OK",
                "0|-1|Синхронизация ..."};
    }
    // Packet lines count from 1, with the header as packet 1, so body block i is packet i + 2.
    static std::vector<std::string> Packets(std::initializer_list<int> numbers) {
        std::vector<std::string> lines;
        for (int n : numbers) {
            lines.push_back("0|-1|ПАКЕТ: " + std::to_string(n));
        }
        return lines;
    }
    std::vector<std::string> Success(std::vector<std::string> packets) const {
        std::vector<std::string> lines = Opening();
        lines.insert(lines.end(), packets.begin(), packets.end());
        for (const char* line : {"0|-1|Завершение записи ...", "1|-1|ПО успешно записано",
                                 "0|-1|Закрытие соединения ...", "1|-1| - OK"}) {
            lines.push_back(line);
        }
        return lines;
    }
    // Failure lines follow the last packet and the connection is still closed. No "finishing
    // write" or success line appears.
    std::vector<std::string> Failure(std::vector<std::string> packets,
                                     std::vector<std::string> failures) const {
        std::vector<std::string> lines = Opening();
        lines.insert(lines.end(), packets.begin(), packets.end());
        lines.insert(lines.end(), failures.begin(), failures.end());
        lines.push_back("0|-1|Закрытие соединения ...");
        lines.push_back("1|-1| - OK");
        return lines;
    }

    // The blocks the device saw, as "H" (header) or "index:size" and "!result" when it did not
    // take the block.
    std::vector<std::string> Blocks() const {
        std::vector<std::string> seen;
        for (const auto& block : receiver_->GetBlocks()) {
            // Example: a header the device answered busy shows as "H!6", and a 928-byte block 3 it
            // took shows as "3:928".
            std::string text =
                block.header ? "H" : std::to_string(block.index) + ":" + std::to_string(block.size);
            if (block.result != 0) {
                text += "!" + std::to_string(block.result);
            }
            seen.push_back(text);
        }
        return seen;
    }

    // folder_ comes before logFolder_, which logs into it, and connector_ comes before host_,
    // which takes it. Members are built in this order.
    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    std::unique_ptr<Target> target_;
    CConnector connector_;
    CTestJobHost host_{connector_};
    CTransferJobHost* jobHost_ = &host_;  // the host the job runs with
    // 30 and 1000 equal the default sync attempts and sync period. The two trailing 1s stand where
    // the defaults hold 1500 and 2500 ms, which keeps the retry and pause waits short.
    FirmwareTimings timings_{30, 1000, 1, 1};
    std::unique_ptr<devsim::CFirmwareReceiver> receiver_;
    std::vector<uint8_t> file_;
    std::unique_ptr<CLoadSoftwareProcessor> job_;
};

class FirmwareUpload : public FirmwareUploadTest,
                       public ::testing::WithParamInterface<std::string> {
protected:
    // Each instance aims at the channel named by the test parameter.
    void SetUp() override { Aim(GetParam()); }
};

// A 1000-byte file: the header and one body block of 872 bytes, no filler block.
TEST_P(FirmwareUpload, HeaderAndOneBodyBlock) {
    // 128 + 872 = 1000 bytes. The 872-byte body fits one 1024-byte block, and no filler is asked
    // for.
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(872);
    EXPECT_EQ(Upload(body), Success(Packets({1, 2})));
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H", "0:872"}));
    EXPECT_EQ(receiver_->GetHeader(), devsim::ReadPlainHeader(file_));
    EXPECT_EQ(receiver_->GetBody(), body);
    // After the run the connector reports block 1 out of a total of 2, with the header counted in
    // the total.
    EXPECT_EQ(connector_.GetFirmwareBlockCurrent(), 1);
    EXPECT_EQ(connector_.GetFirmwareBlocksTotal(), 2);
}

TEST_P(FirmwareUpload, ResumeAtTheDevicesBlock) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(6000);
    devsim::FirmwareScript script;
    // The device names block 3 as its resume point and already holds the first 3 * 1024 bytes.
    // After the header, the job goes on at block 3, which is packet 5. Since 6000 = 5 * 1024 +
    // 880, the last block is 5:880.
    script.resumeIndex = 3;
    script.earlierBody.assign(body.begin(), body.begin() + 3 * 1024);
    EXPECT_EQ(Upload(body, script), Success(Packets({1, 5, 6, 7})));
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H", "3:1024", "4:1024", "5:880"}));
    EXPECT_EQ(receiver_->GetBody(), body);
}

TEST_P(FirmwareUpload, BusyBlocksGoAgain) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(4000);
    devsim::FirmwareScript script;
    // Each pair is a block index and a number of busy answers, with -1 meaning the header. Each
    // busy answer (result 6) makes the job send the same block again, so the header goes twice and
    // block 2 goes three times.
    script.busy = {{-1, 1}, {2, 2}};
    EXPECT_EQ(Upload(body, script), Success(Packets({1, 1, 2, 3, 4, 4, 4, 5})));
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H!6", "H", "0:1024", "1:1024", "2:1024!6",
                                                  "2:1024!6", "2:1024", "3:928"}));
    EXPECT_EQ(receiver_->GetBody(), body);
}

TEST_P(FirmwareUpload, PreferredBlockSizeOf512) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(3000);
    devsim::FirmwareScript script;
    // 3000 = 5 * 512 + 440, so six body blocks plus the header make 7.
    script.preferredBlockSize = 512;
    EXPECT_EQ(Upload(body, script), Success(Packets({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H", "0:512", "1:512", "2:512", "3:512", "4:512",
                                                  "5:440"}));
    EXPECT_EQ(receiver_->GetBody(), body);
    EXPECT_EQ(connector_.GetFirmwareBlocksTotal(), 7);
}

const std::string kQuestion =
    "Загрузка ПО|Не соответствует версия базы. При перезаписи будут потеряны установки "
    "пользователя.\r\nПродолжить?";

TEST_P(FirmwareUpload, SettingsBaseMismatchAnsweredYes) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(500);
    devsim::FirmwareScript script;
    // The device answers 2 to a header whose settings-base flag is set. The last Upload argument
    // sets that flag in the file.
    script.checkSettingsBase = true;
    host_.SetAnswers({true});
    std::vector<std::string> expected = Packets({1});
    // After the yes, the job syncs again and restarts at packet 1 with the flag cleared.
    expected.push_back("0|-1|Синхронизация ...");
    for (const auto& line : Packets({1, 2})) {
        expected.push_back(line);
    }
    EXPECT_EQ(Upload(body, script, 1024, false, false, true), Success(expected));
    EXPECT_EQ(host_.GetQuestions(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H!2", "H", "0:500"}));
    // The device got the header again with the flag cleared, and the file in memory has it so.
    std::vector<uint8_t> header = devsim::ReadPlainHeader(file_);
    ASSERT_EQ(header[5], 1);
    header[5] = 0;
    EXPECT_EQ(receiver_->GetHeader(), header);
    // The job's own copy of the file is changed too, not only the bytes that were sent.
    EXPECT_EQ(devsim::ReadPlainHeader(job_->GetFile()), header);
    EXPECT_EQ(receiver_->GetBody(), body);
}

TEST_P(FirmwareUpload, SettingsBaseMismatchAnsweredNo) {
    devsim::FirmwareScript script;
    script.checkSettingsBase = true;
    host_.SetAnswers({false});
    EXPECT_EQ(Upload(devsim::MakeFirmwareBody(500), script, 1024, false, false, true),
              Failure(Packets({1}), {"2|-1|Не соответствует версия базы"}));
    EXPECT_EQ(host_.GetQuestions(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(Blocks(), std::vector<std::string>{"H!2"});
}

// The program around the upload, whose memory runs out as it asks the user.
class CNoMemoryToAskHost : public CTestJobHost {
public:
    using CTestJobHost::CTestJobHost;
    // Records the question through the base class, so GetQuestions still lists it, and then
    // throws.
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        CTestJobHost::AskYesNo(caption, text);
        throw std::bad_alloc();
    }
};

// Memory that runs out inside the upload ends it as a failure, also with continuous loading: a
// failure line with the reason, the connection closed and device ID -1, which ends the progress
// dialog's wait.
TEST_P(FirmwareUpload, MemoryThatRunsOutEndsTheUploadWithAFailureLine) {
    // jobHost_ points at the local host for a single iteration and is set back before that host
    // goes out of scope.
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "once");
        CNoMemoryToAskHost host(connector_);
        jobHost_ = &host;
        devsim::FirmwareScript script;
        script.checkSettingsBase = true;
        EXPECT_EQ(Upload(devsim::MakeFirmwareBody(500), script, 1024, false, continuous, true),
                  Failure(Packets({1}), {"2|-1|Загрузка ПО прервана: недостаточно памяти"}));
        EXPECT_EQ(host.GetQuestions(), std::vector<std::string>{kQuestion});
        EXPECT_EQ(Blocks(), std::vector<std::string>{"H!2"});
        // The device ID is reset to -1 in both modes.
        EXPECT_EQ(connector_.GetDeviceId(), -1);
        jobHost_ = &host_;
    }
}

// The NET and USB channels run every FirmwareUpload test, and the parameter string becomes the
// instance name.
INSTANTIATE_TEST_SUITE_P(Channels, FirmwareUpload, ::testing::Values("NET", "USB"),
                         [](const auto& info) { return info.param; });

class FirmwareUploadNet : public FirmwareUploadTest {
protected:
    void SetUp() override { Aim("NET"); }
};

TEST_F(FirmwareUploadNet, DeviceErrorsEndTheUpload) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(3000);
    struct Case {
        int index;
        int result;
        std::string text;
        std::vector<std::string> blocks;
    };
    // Code 9 has no result text, so its failure line is "2|-1|" with nothing after it.
    const Case cases[] = {
        {1, 5, "Ошибка записи в память", {"H", "0:1024", "1:1024!5"}},
        // Answer 2 to a body block is an error like any other: no question.
        {0, 2, "Не соответствует версия базы", {"H", "0:1024!2"}},
        {0, 9, "", {"H", "0:1024!9"}},
    };
    for (const Case& c : cases) {
        devsim::FirmwareScript script;
        script.results = {{c.index, c.result}};
        // The packet count follows the failing block: block 1 is packet 3 and block 0 is packet 2.
        std::vector<std::string> packets = c.index == 1 ? Packets({1, 2, 3}) : Packets({1, 2});
        EXPECT_EQ(Upload(body, script), Failure(packets, {"2|-1|" + c.text}));
        EXPECT_EQ(Blocks(), c.blocks);
    }
    // None of these error answers, code 2 included, leads to a question.
    EXPECT_TRUE(host_.GetQuestions().empty());
}

TEST_F(FirmwareUploadNet, ContinuousLoadingRepeatsTransferFailures) {
    ChannelTimings timings;
    // One try per block and the short device answer wait turn each silent answer into a transfer
    // failure quickly.
    timings.tries = 1;
    timings.firmwareAnswerMs = testsupport::kDeviceAnswerMs;  // waited out at each silence
    target_->Channel().SetTimings(timings);
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(100);
    const std::string failed = "2|-1|НЕУДАЧНАЯ ПЕРЕДАЧА ПАКЕТА";

    target_->Engine().AddFault({devsim::Fault::kSilent, 10, -1, 1, 0});
    // Without continuous loading, the first silent header answer ends the upload.
    EXPECT_EQ(Upload(body, {}, 1024, false, false), Failure(Packets({1}), {failed}));

    // Here the expected lines show two header sends going unanswered. With continuous loading on,
    // each failure is followed by a restart line and the header again, and the third send gets
    // through.
    target_->Engine().AddFault({devsim::Fault::kSilent, 10, -1, 2, 0});
    std::vector<std::string> packets = Packets({1});
    // The list copies packets[0] when it is built, before any push_back can reallocate the vector.
    for (const std::string& line :
         {failed, std::string("2|-1|ИНИЦИАЛИЗАЦИЯ ПОВТОРНОЙ ПЕРЕДАЧИ ..."), packets[0], failed,
          std::string("2|-1|ИНИЦИАЛИЗАЦИЯ ПОВТОРНОЙ ПЕРЕДАЧИ ..."), packets[0],
          std::string("0|-1|ПАКЕТ: 2")}) {
        packets.push_back(line);
    }
    EXPECT_EQ(Upload(body, {}, 1024, false, true), Success(packets));
    EXPECT_EQ(receiver_->GetBody(), body);
}

TEST_F(FirmwareUploadNet, TheStopFlagEndsContinuousLoading) {
    ChannelTimings timings;
    timings.tries = 1;
    timings.firmwareAnswerMs = 20;
    target_->Channel().SetTimings(timings);
    // No block can get through here, so only the stop flag ends the continuous loading.
    target_->Engine().AddFault({devsim::Fault::kSilent, 10, -1, -1, 0});
    // Once the first block has reached the device, the connection is open.
    StopRepeatedly canceller(connector_, [this] {
        // True once any kind-10 request has reached the engine.
        for (const devsim::SimRequest& request : target_->Engine().GetRequests()) {
            if (request.kind == 10) {
                return true;
            }
        }
        return false;
    });
    auto lines = Upload(devsim::MakeFirmwareBody(100), {}, 1024, false, true);
    // However many restarts ran, the run still closes the connection and logs at least one
    // failure.
    EXPECT_EQ(lines.back(), "1|-1| - OK");
    EXPECT_EQ(lines[lines.size() - 2], "0|-1|Закрытие соединения ...");
    EXPECT_GE(LinesOfKind(lines, 2).size(), 1u);
}

// The device asks for blocks too large for one frame: the block size stays.
TEST_F(FirmwareUploadNet, ABlockSizeBeyondOneFrameIsNotTaken) {
    // 2100 = 2 * 1024 + 52. The 9000 the device asks for exceeds one frame, so the job keeps 1024.
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(2100);
    devsim::FirmwareScript script;
    script.preferredBlockSize = 9000;
    EXPECT_EQ(Upload(body, script), Success(Packets({1, 2, 3, 4})));
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"H", "0:1024", "1:1024", "2:52"}));
}

TEST_F(FirmwareUploadNet, NobodyListening) {
    // With the simulator stopped, the open fails and the job logs no closing line.
    static_cast<NetTarget&>(*target_).Stop();
    receiver_ = std::make_unique<devsim::CFirmwareReceiver>();
    connector_.SetDeviceId(1234);
    CLoadSoftwareProcessor job(host_, devsim::MakeFirmwareFile({}), false);
    job.SetBlockSize(1024);
    RunJob(job, connector_);
    EXPECT_EQ(
        TakeLines(connector_),
        (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через канал TCP/IP) ...",
                                  "2|-1|Невозможно открыть устройство"}));
}

TEST_F(FirmwareUploadNet, AFileShorterThan12BytesIsRefused) {
    connector_.SetDeviceId(1234);
    // An 11-byte file is refused before the channel is opened: there is no opening line and no
    // request reaches the engine.
    CLoadSoftwareProcessor job(host_, std::vector<uint8_t>(11, 0), false);
    job.SetBlockSize(1024);
    RunJob(job, connector_);
    EXPECT_EQ(TakeLines(connector_), std::vector<std::string>{"2|-1|Неверный размер файла ПО"});
    EXPECT_EQ(target_->Engine().GetRequests().size(), 0u);
}

// Modem, LAN and a control panel on the Port channel end with a block of 0xFF.
TEST_F(FirmwareUploadTest, TrailingFillerBlock) {
    struct Case {
        const char* channel;
        int blockSize;
        std::vector<std::string> blocks;
    };
    // 600 = 2 * 256 + 88 = 4 * 128 + 88. After the short block, one full block of 0xFF follows.
    const Case cases[] = {
        {"LAN", 256, {"H", "0:256", "1:256", "2:88", "3:256"}},
        {"Port", 128, {"H", "0:128", "1:128", "2:128", "3:128", "4:88", "5:128"}},
    };
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        Aim(c.channel);
        auto lines = Upload(body, {}, c.blockSize, true);
        // The last three lines are the success line and the two closing lines.
        EXPECT_EQ(lines[lines.size() - 3], "1|-1|ПО успешно записано");
        EXPECT_EQ(Blocks(), c.blocks);
        std::vector<uint8_t> expected = body;
        // Only the length of expected is checked: 600 + (256 - 88) + 256 = 1024 for LAN. The
        // padding in the middle is never compared, only the first 600 bytes and the last block.
        // The formula relies on the body not ending on a block boundary.
        expected.resize(body.size() + (c.blockSize - body.size() % c.blockSize), 0);
        expected.resize(expected.size() + c.blockSize, 0xFF);
        std::vector<uint8_t> received = receiver_->GetBody();
        ASSERT_EQ(received.size(), expected.size());
        EXPECT_EQ(std::vector<uint8_t>(received.begin(), received.begin() + 600), body);
        EXPECT_EQ(std::vector<uint8_t>(received.end() - c.blockSize, received.end()),
                  std::vector<uint8_t>(c.blockSize, 0xFF));
        // The next Aim destroys this target and its channel, so the connector drops its pointer to
        // the channel first.
        connector_.SetChannel(nullptr);
    }
}

}  // namespace
