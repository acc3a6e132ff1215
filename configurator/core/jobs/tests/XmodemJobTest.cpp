/*
 * Drives a firmware upload job against a simulated boot loader and checks three things: the lines
 * the connector posts, the blocks the loader took and the bytes it stored. Each test builds a
 * loader script and calls Start, which launches the simulator and points the Port channel at it.
 * It then calls Upload, which runs one CLoadSoftwareProcessor and collects the posted lines.
 * Expected lines come from Lines, which wraps a run's middle and end in the opening,
 * synchronisation and closing messages. Each line reads as kind, code and text, where kind 0 is
 * progress, 1 success and 2 failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BootLoaderSimulator.h"
#include "FirmwareImage.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "TransferTestSupport.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "channels/PortConnectorDevice.h"
#include "channels/serial/Modem.h"
#include "jobs/LoadSoftwareProcessor.h"

namespace {

// Firmware to a transmitter's boot loader by XMODEM-CRC over the Port channel: no
// authentication, the file as it is (whitening kept).
class XmodemUpload : public ::testing::Test {
protected:
    void Start(devsim::BootLoaderScript script = {}) {
        loader_ = std::make_unique<devsim::CBootLoaderSimulator>(std::move(script));
        std::string error;
        ASSERT_TRUE(loader_->Start(error)) << error;
        // The channel reads its port from the config only when it opens, so a test can still
        // change it after Start, as the unopenable-port test does.
        config_.SetValue("Channel.Port", "Port", loader_->GetPath());
        config_.SetValue("Channel.Port", "Speed", "115200");
        // Attaching the soft protocol sets the channel's flags to soft mode alone, so
        // OpenForFirmware opens the port directly without an authentication exchange.
        connector_.SetChannel(&channel_);
        channel_.AttachSoftProtocol(connector_.CreateSoftProtocol());
        // Long for answers that come, as a loaded machine can delay them; a test of a silent
        // loader sets its own short limit.
        ChannelTimings timings;
        timings.softAnswerMs = testsupport::kWaitLimitMs;
        timings.softFinalAnswerMs = testsupport::kWaitLimitMs;
        channel_.SetTimings(timings);
    }

    std::vector<std::string> Upload(const std::vector<uint8_t>& file) {
        // Close sets the connector's device id back to -1, and opening refuses -1, so every upload
        // sets it again; ReceiverAnswers uploads several times in one test.
        connector_.SetDeviceId(1234);
        job_ = std::make_unique<CLoadSoftwareProcessor>(host_, file, false);
        job_->SetBlockSize(0);
        job_->SetFiller(false);
        job_->SetTimings(timings_);
        RunJob(*job_, connector_);
        return TakeLines(connector_);
    }

    // The firmware header takes 128 bytes ahead of the body, so File(200) gives a 328-byte file,
    // which is three 128-byte blocks.
    static std::vector<uint8_t> File(size_t bodySize, bool settingsBaseFlag = false) {
        devsim::FirmwareImageSpec spec;
        spec.body = devsim::MakeFirmwareBody(bodySize);
        spec.settingsBaseFlag = settingsBaseFlag;
        return devsim::MakeFirmwareFile(spec);
    }

    static std::vector<std::string> Lines(std::vector<std::string> middle,
                                          std::vector<std::string> end) {
        std::vector<std::string> lines = {"0|-1|Открытие соединения (Соединение через адаптер) ...",
                                          "1|-1| - OK", "0|-1|Синхронизация ..."};
        lines.insert(lines.end(), middle.begin(), middle.end());
        lines.insert(lines.end(), end.begin(), end.end());
        lines.push_back("0|-1|Закрытие соединения ...");
        lines.push_back("1|-1| - OK");
        return lines;
    }
    static std::vector<std::string> Packets(int count) {
        std::vector<std::string> lines;
        for (int n = 1; n <= count; ++n) {
            lines.push_back("0|-1|ПАКЕТ: " + std::to_string(n));
        }
        return lines;
    }
    static std::vector<std::string> Written() {
        return {"0|-1|Завершение записи ...", "1|-1|ПО успешно записано"};
    }

    // Members are built in declaration order: the log folder needs the temp folder, the channel
    // keeps a pointer to config_, and the host refers to connector_.
    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    CConfig config_;
    CPortConnectorDevice channel_{&config_, "Channel.Port"};
    CConnector connector_;
    CTestJobHost host_{connector_};
    FirmwareTimings timings_{30, 1000, 1, 1};
    std::unique_ptr<devsim::CBootLoaderSimulator> loader_;
    std::unique_ptr<CLoadSoftwareProcessor> job_;
};

// A 300-byte file makes blocks 1, 2 and 3, the last with 44 file bytes and 84 bytes 0xFF.
TEST_F(XmodemUpload, ThreeHundredBytes) {
    Start();
    const std::vector<uint8_t> file = File(300 - 128);
    EXPECT_EQ(Upload(file), Lines(Packets(3), Written()));
    EXPECT_EQ(loader_->GetBlockNumbers(), (std::vector<int>{1, 2, 3}));
    std::vector<uint8_t> expected = file;
    expected.resize(384, 0xFF);
    EXPECT_EQ(loader_->GetReceived(), expected);
    EXPECT_TRUE(loader_->IsFinished());
    // The current block is counted from zero, so after three blocks it reads 2.
    EXPECT_EQ(connector_.GetFirmwareBlockCurrent(), 2);
    EXPECT_EQ(connector_.GetFirmwareBlocksTotal(), 3);
}

TEST_F(XmodemUpload, ANakedBlockGoesAgain) {
    devsim::BootLoaderScript script;
    script.answers = {{2, {0x15}}};
    Start(script);
    // 1128 file bytes need nine blocks (1152 bytes); the repeated block 2 adds no packet line and
    // is stored only once.
    const std::vector<uint8_t> file = File(1000);
    EXPECT_EQ(Upload(file), Lines(Packets(9), Written()));
    EXPECT_EQ(loader_->GetNakCount(), 1);
    std::vector<uint8_t> expected = file;
    expected.resize(9 * 128, 0xFF);
    EXPECT_EQ(loader_->GetReceived(), expected);
}

TEST_F(XmodemUpload, ReceiverAnswers) {
    struct Case {
        const char* name;
        std::map<int, std::vector<uint8_t>> answers;
        std::vector<uint8_t> finalAnswer;
        std::vector<std::string> middle;
        std::vector<std::string> end;
        bool waitsOutABlockAnswer = false;  // the loader falls silent after a block
    };
    const Case cases[] = {
        {"error code for block 2",
         {{2, {0x17, 0x05}}},
         {0x06},
         Packets(2),
         {"2|-1|Ошибка записи в память"}},
        {"three NAKs",
         {{1, {0x15}}, {2, {0x15}}, {3, {0x15}}},
         {0x06},
         Packets(1),
         {"2|-1|НЕУДАЧНАЯ ПЕРЕДАЧА ПАКЕТА"}},
        {"final answer an error",
         {},
         {0x17, 0x03},
         Packets(3),
         {"0|-1|Завершение записи ...", "2|-1|Неверная контрольная сумма FLASH"}},
        {"no final answer", {}, {}, Packets(3), {"0|-1|Завершение записи ...", "2|-1|НЕТ ОТВЕТА"}},
        // The ready character and no answer after it: the loader started over.
        {"ready character for block 2",
         {{2, {0x43}}},
         {0x06},
         Packets(2),
         {"2|-1|НЕУДАЧНАЯ ПЕРЕДАЧА ПАКЕТА"},
         true},
    };
    // Start runs anew for every case, replacing the loader and resetting the channel timings, so
    // one case's script and limits never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devsim::BootLoaderScript script;
        script.answers = c.answers;
        script.finalAnswer = c.finalAnswer;
        Start(script);
        ChannelTimings timings = channel_.GetTimings();
        // With no final answer the wait has to run out, so it is cut to 100 ms instead of the long
        // limit.
        if (c.finalAnswer.empty()) {
            timings.softFinalAnswerMs = 100;
        }
        // A loader that falls silent after a block makes the channel wait out its whole
        // block-answer limit, and the device limit keeps that short.
        if (c.waitsOutABlockAnswer) {
            timings.softAnswerMs = testsupport::kDeviceAnswerMs;
        }
        channel_.SetTimings(timings);
        // No case reaches Written: the three-NAK case fails after the first packet line, and the
        // error-code and ready-character cases fail after the second.
        EXPECT_EQ(Upload(File(200)), Lines(c.middle, c.end));
    }
}

TEST_F(XmodemUpload, SettingsBaseMismatchAnsweredYes) {
    devsim::BootLoaderScript script;
    script.checkSettingsBase = true;
    Start(script);
    host_.SetAnswers({true});
    const std::vector<uint8_t> file = File(200, true);
    // After the question is answered yes, the job synchronises again and sends every block from 1,
    // so packet 1 appears twice.
    std::vector<std::string> middle = {"0|-1|ПАКЕТ: 1", "0|-1|Синхронизация ..."};
    for (const std::string& line : Packets(3)) {
        middle.push_back(line);
    }
    EXPECT_EQ(Upload(file), Lines(middle, Written()));
    ASSERT_EQ(host_.GetQuestions().size(), 1u);
    // The loader took the header with byte 5 cleared; everything else as the file had it.
    std::vector<uint8_t> received = loader_->GetReceived();
    // Only the repeated pass is kept: 328 file bytes padded out to three blocks.
    ASSERT_EQ(received.size(), 384u);
    std::vector<uint8_t> header = devsim::ReadPlainHeader(file);
    header[5] = 0;
    EXPECT_EQ(devsim::ReadPlainHeader(received), header);
    EXPECT_EQ(std::vector<uint8_t>(received.begin() + 128, received.begin() + 328),
              std::vector<uint8_t>(file.begin() + 128, file.end()));
}

TEST_F(XmodemUpload, NoReadyCharacter) {
    devsim::BootLoaderScript script;
    script.readyIntervalMs = -1;  // a loader that never gets ready
    Start(script);
    // Three attempts of 20 ms keep the failing synchronisation short; no block is sent, yet the
    // connection still closes.
    timings_.syncAttempts = 3;
    timings_.syncMs = 20;
    EXPECT_EQ(Upload(File(200)), Lines({}, {"2|-1|НЕТ КВИТАНЦИИ"}));
    EXPECT_TRUE(loader_->GetBlockNumbers().empty());
}

TEST_F(XmodemUpload, TheStopFlagEndsTheSynchronisation) {
    devsim::BootLoaderScript script;
    script.readyIntervalMs = -1;
    Start(script);
    timings_.syncMs = 20;
    // 10000 attempts of 20 ms would take about 200 s, so only the stop can end the wait within the
    // test's time.
    timings_.syncAttempts = 10000;
    // Once the port is open: a stop during the opening ends the opening instead.
    StopRepeatedly canceller(connector_, [this] {
        const auto* modem = dynamic_cast<const CModem*>(channel_.GetLowerDevice());
        return modem != nullptr && modem->IsDataMode();
    });
    EXPECT_EQ(Upload(File(200)), Lines({}, {"2|-1|НЕТ КВИТАНЦИИ"}));
}

TEST_F(XmodemUpload, APortThatCannotBeOpened) {
    Start();
    // Because opening fails here, no synchronisation or closing lines follow, and the channel's
    // own reason is appended after the general text.
    config_.SetValue("Channel.Port", "Port", "/dev/irvak-no-such-port");
    EXPECT_EQ(Upload(File(200)),
              (std::vector<std::string>{"0|-1|Открытие соединения (Соединение через адаптер) ...",
                                        "2|-1|Невозможно открыть порт соединения: Невозможно "
                                        "открыть порт: /dev/irvak-no-such-port не существует"}));
}

}  // namespace
