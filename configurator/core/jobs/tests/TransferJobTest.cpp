// The event-log download and the firmware upload as the program starts them: through the device
// helper's set-up, its user interface and the real processors, against the simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BootLoaderSimulator.h"
#include "EventLogDevice.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "JobTestSupport.h"
#include "base/FileHelpers.h"

namespace {

namespace ev = devsim::events;
using CallKind = CUserInterfaceRecorder::CallKind;
using jobtest::JobFixture;

class TransferJobTest : public JobFixture {
protected:
    static devsim::FirmwareImageSpec Spec(const std::vector<uint8_t>& body,
                                          bool settingsBaseFlag = false) {
        devsim::FirmwareImageSpec spec;
        spec.body = body;
        spec.settingsBaseFlag = settingsBaseFlag;
        return spec;
    }
    std::string WriteFirmware(const devsim::FirmwareImageSpec& spec) {
        const std::string path = temp_.File("firmware.sbin");
        EXPECT_TRUE(devsim::WriteFirmwareFile(path, spec));
        return path;
    }
    // The first `size` bytes of a firmware file: a header cut short, with its body seed.
    std::string WriteShortFirmware(size_t size) {
        std::vector<uint8_t> file = devsim::MakeFirmwareFile(Spec({}));
        file.resize(size);
        return temp_.Write("short" + std::to_string(size) + ".sbin",
                           std::string(file.begin(), file.end()));
    }
    // The 128-byte header a short file makes: its bytes, then 0xFF, as XMODEM pads a block.
    static std::vector<uint8_t> PaddedHeader(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes));
        std::vector<uint8_t> header(bytes.begin(), bytes.end());
        header.resize(devsim::kFirmwareHeaderBytes, 0xFF);
        return header;
    }
    // A boot loader behind a pseudo-terminal, ready every 50 ms, and a helper whose jobs go to
    // it over Channel.Port; null when the loader cannot start.
    std::unique_ptr<devsim::CBootLoaderSimulator> StartBootLoader() {
        devsim::BootLoaderScript script;
        script.readyIntervalMs = 50;
        auto loader = std::make_unique<devsim::CBootLoaderSimulator>(script);
        std::string error;
        if (!loader->Start(error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        WriteIni("[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=" + loader->GetPath() +
                 "\r\nSpeed=115200\r\n");
        StartHelper();
        return loader;
    }
    std::vector<std::string> LastLines(size_t count) const {
        const std::vector<std::string> lines = Lines();
        return {lines.end() - static_cast<long>(std::min(count, lines.size())), lines.end()};
    }
};

TEST_F(TransferJobTest, EventLogIntoTheChosenFile) {
    devsim::CEventLogDevice log;
    const uint32_t time = ev::PackTime(2013, 4, 21, 5, 42, 7);
    log.SetBank(1, {ev::OwnEvent(time, 1026, 1, {0x05}), ev::TextEvent(time, "ok")});
    StartOverNet();
    log.Install(Engine());
    CDeviceObject* transmitter = AddTransmitter();
    const std::string path = temp_.File("log.txt");
    ui_.SetEventLogAnswer(EventLogParameters{path, 10, 1});

    EXPECT_TRUE(Jobs().DownloadEventLog(transmitter, false));
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], jobtest::kOpenNet);
    EXPECT_EQ(LastLines(3),
              (std::vector<std::string>{
                  "0|-1|Загрузка журнала событий закончена. Загружено 2 событий",
                  jobtest::kClose, jobtest::kOk}));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text,
              "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 5\r\n"
              "[0002] 21.04.2013 05:42:07 - ok\r\n");
    // The transmitter's password opened the session; the log was asked for in bank 1.
    bool opened = false;
    for (const devsim::SimRequest& request : Engine().GetRequests()) {
        if (request.code == 63) {
            EXPECT_EQ(request.data, (std::vector<uint8_t>{10, 0, 1}));
            opened = true;
        }
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
}

// An output file that cannot be created fails the job before the device is reached.
TEST_F(TransferJobTest, EventLogFileThatCannotBeCreated) {
    StartOverNet();
    CDeviceObject* transmitter = AddTransmitter();
    ui_.SetEventLogAnswer(EventLogParameters{temp_.File("missing/log.txt"), 10, 0});
    EXPECT_FALSE(Jobs().DownloadEventLog(transmitter, false));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 5), "2|-1|");
    EXPECT_TRUE(Engine().GetRequests().empty());
}

// Over Channel.NET the body goes in 1024-byte kind-10 blocks with its whitening removed; the
// settings-base question goes to the user, whose Yes clears the flag and sends the header again.
TEST_F(TransferJobTest, FirmwareOverNetWithTheSettingsBaseQuestion) {
    const std::vector<uint8_t> body = devsim::MakeFirmwareBody(3000);
    devsim::FirmwareScript script;
    script.checkSettingsBase = true;
    devsim::CFirmwareReceiver receiver(script);
    StartOverNet();
    receiver.Install(Engine());
    CDeviceObject* transmitter = AddTransmitter();
    ui_.SetAnswer(true);

    EXPECT_TRUE(Jobs().UploadFirmware(transmitter, WriteFirmware(Spec(body, true)), false));
    EXPECT_EQ(receiver.GetBody(), body);
    EXPECT_EQ(receiver.GetHeaderCount(), 2);
    EXPECT_EQ(ui_.GetCalls(CallKind::kQuestion).size(), 1u);
    const std::vector<CUserInterfaceRecorder::Call> progress = ui_.GetCalls(CallKind::kJobProgress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].text, temp_.File("firmware.sbin"));
    EXPECT_EQ(LastLines(3), (std::vector<std::string>{"1|-1|ПО успешно записано",
                                                      jobtest::kClose, jobtest::kOk}));
}

// A transmitter on the serial adapter takes the file as it is, by XMODEM to its boot loader.
TEST_F(TransferJobTest, FirmwareToTheBootLoaderOverThePort) {
    const std::unique_ptr<devsim::CBootLoaderSimulator> loader = StartBootLoader();
    ASSERT_NE(loader, nullptr);
    CDeviceObject* transmitter = AddTransmitter();
    const devsim::FirmwareImageSpec spec = Spec(devsim::MakeFirmwareBody(172));

    EXPECT_TRUE(Jobs().UploadFirmware(transmitter, WriteFirmware(spec), false));
    std::vector<uint8_t> file = devsim::MakeFirmwareFile(spec);
    file.resize(384, 0xFF);  // three 128-byte blocks, the last with 44 bytes of the file
    EXPECT_EQ(loader->GetReceived(), file);
    EXPECT_EQ(loader->GetBlockNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(LastLines(3), (std::vector<std::string>{"1|-1|ПО успешно записано",
                                                      jobtest::kClose, jobtest::kOk}));
}

// A file shorter than its header is taken as that header padded with 0xFF: over Channel.NET it
// goes as the header block alone.
TEST_F(TransferJobTest, ShortFirmwareFilesGoAsAPaddedHeaderOverNet) {
    StartOverNet();
    CDeviceObject* transmitter = AddTransmitter();
    for (size_t size : {size_t{12}, size_t{127}}) {
        SCOPED_TRACE(size);
        devsim::CFirmwareReceiver receiver;
        receiver.Install(Engine());
        ui_.ClearJobMessages();
        const std::string path = WriteShortFirmware(size);
        EXPECT_TRUE(Jobs().UploadFirmware(transmitter, path, false));
        EXPECT_EQ(receiver.GetHeader(), devsim::ReadPlainHeader(PaddedHeader(path)));
        ASSERT_EQ(receiver.GetBlocks().size(), 1u);
        EXPECT_TRUE(receiver.GetBlocks()[0].header);
        EXPECT_TRUE(receiver.GetBody().empty());
        EXPECT_EQ(LastLines(3), (std::vector<std::string>{"1|-1|ПО успешно записано",
                                                          jobtest::kClose, jobtest::kOk}));
    }
}

// ... and to the boot loader as one XMODEM block.
TEST_F(TransferJobTest, ShortFirmwareFilesGoAsOneBlockToTheBootLoader) {
    for (size_t size : {size_t{12}, size_t{127}}) {
        SCOPED_TRACE(size);
        const std::unique_ptr<devsim::CBootLoaderSimulator> loader = StartBootLoader();
        ASSERT_NE(loader, nullptr);
        // The store keeps the transmitter of the first round.
        CDeviceObject* transmitter =
            helper_->GetObjects().empty() ? AddTransmitter() : helper_->GetObjects().front();
        ui_.ClearJobMessages();
        const std::string path = WriteShortFirmware(size);
        EXPECT_TRUE(Jobs().UploadFirmware(transmitter, path, false));
        EXPECT_EQ(loader->GetReceived(), PaddedHeader(path));
        EXPECT_EQ(loader->GetBlockNumbers(), std::vector<int>{1});
        EXPECT_EQ(LastLines(3), (std::vector<std::string>{"1|-1|ПО успешно записано",
                                                          jobtest::kClose, jobtest::kOk}));
        helper_.reset();
    }
}

}  // namespace
