// Connection jobs over Channel.Lan: the real core, RV_ServerClientLib.so and the station
// simulator, whose device is the transmitter simulator's command engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EngineFakeDevice.h"
#include "EventLogDevice.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "JobTestSupport.h"
#include "StationServerSim.h"
#include "StationTestSupport.h"
#include "TcpDeviceSimulator.h"
#include "station/DeviceStateUpdater.h"
#include "station/RVC_ClientProxy.h"
#include "station/StationConnection.h"

namespace {

const std::string kOpenLan = "0|-1|Открытие соединения (Соединение через TCP/IP сервера ПЦН) ...";

class StationJobTest : public jobtest::JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_GE(LoadServerClientLibraries(), 1u);
    }
    // The adapter goes before the helper it feeds.
    void TearDown() override {
        connection_.reset();
        JobFixture::TearDown();
    }

    // A helper whose jobs go through the station server to the engine.
    void StartOverLan(std::shared_ptr<devsim::CDeviceEngine> engine) {
        server_.SetDevice(std::make_shared<stationsim::CEngineFakeDevice>(std::move(engine)));
        ASSERT_TRUE(server_.Start());
        WriteIni("[Main]\r\nChannel=Channel.Lan\r\n");
        StartHelper();
        updater_ = std::make_unique<CDeviceStateUpdater>(*helper_);
        connection_ = std::make_unique<CStationConnection>(updater_.get(),
                                                           CDeviceStateUpdater::BindTo(*helper_));
        ASSERT_NO_FATAL_FAILURE(stationtest::ConnectAsOperator(*connection_, server_.GetPort()));
    }

    // "Прочитать базу" of a new transmitter with the follow-up list; the progress lines.
    std::vector<std::string> ReadConfiguration() {
        CDeviceObject* transmitter = Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1);
        EXPECT_NE(transmitter, nullptr);
        if (transmitter == nullptr) {
            return {};
        }
        EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
        return Lines();
    }

    stationsim::CStationServerSim server_{"operator", "secret"};
    std::unique_ptr<CDeviceStateUpdater> updater_;
    std::unique_ptr<CStationConnection> connection_;
};

TEST_F(StationJobTest, ReadingTheConfigurationGivesTheSameStoreAsOverNet) {
    // First over Channel.NET, from an empty store.
    auto netEngine = jobtest::MakeConfigurationEngine();
    std::vector<std::string> netLines;
    std::string netStore;
    {
        devsim::CTcpDeviceSimulator simulator(netEngine);
        std::string error;
        ASSERT_TRUE(simulator.Start(0, error)) << error;
        WriteIni("[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                 std::to_string(simulator.GetPort()) + "\r\n");
        StartHelper();
        netLines = ReadConfiguration();
        netStore = ReadStore();
        helper_.reset();
    }
    ASSERT_EQ(netLines.size(), 14u) << ::testing::PrintToString(netLines);
    ASSERT_EQ(std::remove(StorePath().c_str()), 0);

    // Then the same job over Channel.Lan, from an empty store again.
    auto lanEngine = jobtest::MakeConfigurationEngine();
    ASSERT_NO_FATAL_FAILURE(StartOverLan(lanEngine));
    const std::vector<std::string> lanLines = ReadConfiguration();
    std::vector<std::string> expected = netLines;
    expected[0] = kOpenLan;
    EXPECT_EQ(lanLines, expected);
    EXPECT_EQ(lanLines.back(), jobtest::kOk);
    EXPECT_EQ(ReadStore(), netStore);
    ExpectStoreMirrorsObjects();

    // The same device commands, but over the server: plain, without authentication.
    const auto kinds = [](const std::vector<devsim::SimRequest>& requests) {
        std::vector<std::string> trail;
        for (const devsim::SimRequest& request : requests) {
            trail.push_back(std::to_string(request.kind) + ":" + std::to_string(request.code) +
                            (request.plain ? "p" : ""));
        }
        return trail;
    };
    std::vector<std::string> netTrail = kinds(netEngine->GetRequests());
    ASSERT_FALSE(netTrail.empty());
    EXPECT_EQ(netTrail.front(), "2:-1");  // the authentication
    netTrail.erase(netTrail.begin());
    for (std::string& step : netTrail) {
        step += "p";
    }
    EXPECT_EQ(kinds(lanEngine->GetRequests()), netTrail);
}

// Over the server the body goes in 256-byte blocks with its whitening removed, then the filler
// block; the device reassembles it.
TEST_F(StationJobTest, FirmwareUploadReassemblesTheBody) {
    auto engine = jobtest::MakeConfigurationEngine();
    devsim::CFirmwareReceiver receiver;
    receiver.Install(*engine);
    ASSERT_NO_FATAL_FAILURE(StartOverLan(engine));
    CDeviceObject* transmitter = Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1);
    ASSERT_NE(transmitter, nullptr);
    devsim::FirmwareImageSpec spec;
    spec.body = devsim::MakeFirmwareBody(1000);
    const std::string path = temp_.File("firmware.sbin");
    ASSERT_TRUE(devsim::WriteFirmwareFile(path, spec));

    EXPECT_TRUE(Jobs().UploadFirmware(transmitter, path, false));
    // The body, the rest of its last block, then the filler block of 0xFF.
    std::vector<uint8_t> expected = spec.body;
    expected.resize(1024, 0);
    expected.resize(1280, 0xFF);
    EXPECT_EQ(receiver.GetBody(), expected);
    EXPECT_EQ(receiver.GetHeader(), devsim::ReadPlainHeader(devsim::MakeFirmwareFile(spec)));
    std::vector<std::string> sizes;
    for (const devsim::ReceivedFirmwareBlock& block : receiver.GetBlocks()) {
        sizes.push_back(block.header ? "H" : std::to_string(block.size));
    }
    // Four body blocks and the filler block.
    EXPECT_EQ(sizes, (std::vector<std::string>{"H", "256", "256", "256", "232", "256"}));
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), kOpenLan);
    EXPECT_EQ(lines[lines.size() - 3], "1|-1|ПО успешно записано");
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
}

TEST_F(StationJobTest, CommandsNeedTheServerConnection) {
    ASSERT_NO_FATAL_FAILURE(StartOverLan(jobtest::MakeConfigurationEngine()));
    connection_->Reset();
    CDeviceObject* transmitter = Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1);
    ASSERT_NE(transmitter, nullptr);
    EXPECT_FALSE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
    const auto messages = ui_.GetCalls(CHeadlessUserInterface::CallKind::kMessage);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Ошибка");
    EXPECT_EQ(messages[0].text, "Отсутсвует подключение к серверу ПЦН");
    EXPECT_TRUE(Lines().empty());
}

// An event-log download over the server from a log that never ends.
class StationEventLogTest : public StationJobTest {
protected:
    void SetUp() override {
        StationJobTest::SetUp();
        engine_ = jobtest::MakeConfigurationEngine();
        devsim::InstallEndlessEventLog(*engine_, 1);
        ASSERT_NO_FATAL_FAILURE(StartOverLan(engine_));
        transmitter_ = AddTransmitter();
        ASSERT_NE(transmitter_, nullptr);
        EventLogParameters parameters;
        parameters.fileName = temp_.File("event.log");
        parameters.maxCount = 65535;
        ui_.SetEventLogAnswer(parameters);
        ui_.ClearJobMessages();
    }
    void TearDown() override {
        server_.ReleaseAnswers();
        StationJobTest::TearDown();
    }

    // Runs the download, which must end well before the progress would give up waiting for it
    // (kGiveUpPolls, 60 s) and press "Отмена" itself.
    bool Download() {
        const bool result = Jobs().DownloadEventLog(transmitter_, false);
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
        EXPECT_LT(ui_.GetProgressPolls(), CHeadlessUserInterface::kGiveUpPolls / 2)
            << "the download went on after the stop";
        return result;
    }

    // The server holds the device's answers, and "Отмена" comes once it has the download's
    // first request, so that the job waits for its answer.
    void StopOnceTheServerHoldsTheFirstPage() {
        server_.HoldAnswers(stationsim::kReqTransparent);
        ui_.SetCancelRule([this](const ConnectorMessage& message) {
            if (message.code != 63) {
                return false;
            }
            EXPECT_TRUE(server_.WaitUntil(
                [this] {
                    const auto codes = server_.GetRequestCodes();
                    return std::count(codes.begin(), codes.end(), stationsim::kReqTransparent) > 0;
                },
                testsupport::kWaitLimit));
            return true;
        });
    }

    std::shared_ptr<devsim::CDeviceEngine> engine_;
    CDeviceObject* transmitter_ = nullptr;
};

// "Отмена" during the download: it ends as a page that was not read, and what was written stays.
TEST_F(StationEventLogTest, StoppedMidwayEnds) {
    int pages = 0;
    ui_.SetCancelRule([&pages](const ConnectorMessage& message) {
        return message.code == 64 && message.kind == ConnectorMessage::kSuccess && ++pages == 20;
    });
    EXPECT_FALSE(Download());
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 4u);
    // The stop came between two pages, or during one (whose request ended as unanswered).
    const bool duringAPage = lines[lines.size() - 4].starts_with("2|64|");
    EXPECT_EQ(lines[lines.size() - 3], duringAPage ? "0|-1|Невозможно прочитать журнал событий"
                                                   : "2|-1|Невозможно прочитать журнал событий")
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[lines.size() - 2], jobtest::kClose);
    EXPECT_EQ(lines.back(), jobtest::kOk);
    const std::string text = temp_.Read("event.log");
    const auto written = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(written, 20);
    EXPECT_LT(written, 65535);
}

// A stop that finds no request waiting (between two pages, say) leaves a cancel in the library;
// the next job's requests do not take it.
TEST_F(StationEventLogTest, ACancelLeftByAnEarlierJobDoesNotEndTheNext) {
    ASSERT_NE(connection_->GetAdapter(), nullptr);
    connection_->GetAdapter()->CancelTransparent();
    int pages = 0;
    ui_.SetCancelRule([&pages](const ConnectorMessage& message) {
        return message.code == 64 && message.kind == ConnectorMessage::kSuccess && ++pages == 20;
    });
    EXPECT_FALSE(Download());
    const std::string text = temp_.Read("event.log");
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 20) << ::testing::PrintToString(Lines());
}

// "Отмена" while the server holds the device's answer: the request ends at once, long before
// the library's own time-out of 60 s, and the download ends as a command without an answer.
TEST_F(StationEventLogTest, StoppedWhileTheServerHoldsTheAnswerEnds) {
    StopOnceTheServerHoldsTheFirstPage();
    EXPECT_FALSE(Download());
    // The library's text of a request whose time ran out.
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            kOpenLan, jobtest::kOk, "0|63|Команда: Чтение адреса события с указанной глубиной",
            "2|63|SendRequest - Receive timeout", "0|-1|Невозможно открыть журнал событий",
            jobtest::kClose, jobtest::kOk}));
}

// "Отмена" ends that job and nothing else: the station session stays logged in, and the next
// job works at once, though the server answers the stopped request only later.
TEST_F(StationEventLogTest, AStoppedJobLeavesTheSessionToTheNextJob) {
    StopOnceTheServerHoldsTheFirstPage();
    EXPECT_FALSE(Download());
    ui_.SetCancelRule({});
    ui_.ClearJobMessages();
    server_.ReleaseAnswers();
    EXPECT_TRUE(Execute(transmitter_, {{transmitter_->GetObjectId(), 28, 0}}, true))
        << ::testing::PrintToString(Lines());
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kOpenLan);
    EXPECT_EQ(lines.back(), jobtest::kOk);
    EXPECT_EQ(server_.GetLoginCount(), 1u) << "the stop cost the session";
    EXPECT_TRUE(connection_->IsConnected());
}

}  // namespace
