// The set-up every connection job shares: target and password, the channel of the ini file,
// the session, and the refusals before anything connects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <string>
#include <vector>

#include "FileConditions.h"
#include "JobTestSupport.h"
#include "channels/LanServerClient.h"
#include "jobs/FirmwareFile.h"
#include "jobs/JobSetup.h"
#include "jobs/TransferJobs.h"

namespace {

using Call = CUserInterfaceRecorder::Call;
using CallKind = CUserInterfaceRecorder::CallKind;
using jobtest::JobFixture;

// A station server connection that is there but not connected.
class CDisconnectedServer : public CLanServerClient {
public:
    // Always reports no connection. With this object given as the station adapter, a Lan job gets
    // as far as opening its channel and then posts the failure line "Необходимо установить
    // соединение с сервером ПЦН" instead of reaching a device.
    bool IsConnected() override { return false; }
    // Puts no bytes into the answer buffer and returns a nonzero code, so any pass-through
    // exchange through this server yields an empty answer.
    int Transparent(int, int, const uint8_t*, size_t, uint8_t*, size_t, size_t& written) override {
        written = 0;
        return 4;
    }
    // Gives an empty text, so nothing the helper queries from this server carries content.
    std::string QueryText() override { return {}; }
};

// A job worker that ends at once, as a job that could not open its channel does.
class CEndingWorker : public SockTools::Win32::CThread {
public:
    // Keeps a reference to the connector, not a copy, so the connector must outlive the worker. In
    // the loop below both live in the same scope, and the worker is the inner one.
    explicit CEndingWorker(CConnector& connector, bool fail) : connector_(connector), fail_(fail) {}
    // Waits for Run to return before the members go away. Each worker in the loop is therefore
    // finished when its iteration ends, which lets the next worker reuse the same connector.
    ~CEndingWorker() override { Wait(); }

protected:
    // Posts one progress line and its result, then sets the device id to -1, which is what
    // CJobProgress takes as the end of the job. The result is queued before that, so the dialog
    // can count a failure line before it stops polling.
    unsigned Run() override {
        connector_.PostProgress("шаг", -1);
        connector_.PostResult("итог", -1, fail_);
        connector_.SetDeviceId(-1);
        return 0;
    }

private:
    // Not owned. All three posts in Run go straight to this connector.
    CConnector& connector_;
    const bool fail_;
};

// The cases show the padding and cutting. "abc" becomes eight bytes with blanks. "0123456789" and
// "01234567" give the same key because only the first eight characters count. A Cyrillic password
// is taken as one windows-1251 byte per letter.
TEST(PasswordKey, PasswordsArePaddedOrCutToEightBytes) {
    struct Case {
        const char* password;
        int32_t deviceId;
        uint32_t key;
    };
    // "85207   " is 0x30323538 and 0x20202037; "abc" gets five blanks; of ten characters the
    // first eight count; Cyrillic letters are one windows-1251 byte each.
    const Case cases[] = {
        {"85207", 1234, 0x101211DD}, {"abc", 7, 0x00434246},    {"0123456789", 0, 0x04040404},
        {"01234567", 0, 0x04040404}, {"Пароль", 0, 0xCED01C24}, {"", -1, 0xFFFFFFFF},
    };
    // Streaming the password text labels any failing case, since the cases differ in password and
    // not in index.
    for (const Case& c : cases) {
        EXPECT_EQ(MakePasswordKey(c.password, c.deviceId), c.key) << c.password;
    }
}

// The Port channel is the only one whose transport depends on whether the target is a panel. An
// empty channel name gets the same transport as a Port upload to a non-panel target, and USB
// without a panel matches NET with one.
TEST(FirmwareTransport, EachChannelHasItsBlocks) {
    struct Case {
        const char* channel;
        bool panel;
        FirmwareTransport expected;
    };
    const Case cases[] = {
        {"Channel.Port", true, {false, true, 128, true}},
        {"Channel.Port", false, {true, false, 0, false}},
        {"Channel.Modem", false, {false, true, 256, true}},
        {"Channel.USB", false, {false, true, 1024, false}},
        {"Channel.NET", true, {false, true, 1024, false}},
        {"Channel.Lan", false, {false, true, 256, true}},
        {"", false, {true, false, 0, false}},
    };
    // Each field is checked on its own line, so a failure names both the field and the channel
    // whose transport differs.
    for (const Case& c : cases) {
        const FirmwareTransport t = ChooseFirmwareTransport(c.channel, c.panel);
        EXPECT_EQ(t.softProtocol, c.expected.softProtocol) << c.channel;
        EXPECT_EQ(t.removeBodyWhitening, c.expected.removeBodyWhitening) << c.channel;
        EXPECT_EQ(t.blockSize, c.expected.blockSize) << c.channel;
        EXPECT_EQ(t.fillerBlock, c.expected.fillerBlock) << c.channel;
    }
}

// Builds on JobFixture, whose helper_, ui_, temp_ and Jobs() these tests use. It adds an ini file
// that picks the channel, firmware files and a readable form of the user interface calls.
class JobSetupTest : public JobFixture {
protected:
    // A helper whose jobs use the channel of that name.
    void StartWithChannel(const std::string& channel) {
        // The Modem section's init string comes back from the modem channel once it is prepared.
        // The Port section is written empty, so the Port channel has no dial number or init string
        // from the file.
        WriteIni("[Main]\r\nChannel=" + channel +
                 "\r\n[Channel.Modem]\r\nInit=AT+CBST=71\r\n[Channel.Port]\r\n");
        // Each call starts a fresh helper from the ini file just written. transmitter_ then points
        // into that helper, so a pointer from an earlier start must not be reused.
        StartHelper();
        transmitter_ = AddTransmitter();
    }
    // The name carries the size, so WriteFirmware(11) writes "fw11.sbin" with eleven 0x5A bytes.
    // The expected refusal texts below rebuild that path with temp_.File.
    std::string WriteFirmware(size_t size) {
        return temp_.Write("fw" + std::to_string(size) + ".sbin", std::string(size, '\x5A'));
    }
    // The calls of the user interface, as "kind|caption|text".
    std::vector<std::string> UiCalls() const {
        // Formats each recorded call as "kind|caption|text". For example, the event-log dialog
        // gives "<kind>||event.log", with an empty caption.
        std::vector<std::string> calls;
        for (const Call& call : ui_.GetCalls()) {
            calls.push_back(std::to_string(static_cast<int>(call.kind)) + "|" + call.caption + "|" +
                            call.text);
        }
        return calls;
    }
    // Gives the form an error box takes in UiCalls, with the caption "Ошибка", so expected lists
    // can be written from the Russian text alone.
    static std::string Message(const std::string& text) {
        return std::to_string(static_cast<int>(CallKind::kMessage)) + "|Ошибка|" + text;
    }
    // The connector as the start-up left it: no job aimed anywhere.
    void ExpectNothingStarted() {
        // A device id of -1 means no job is aimed anywhere, and the Port channel is the
        // connector's channel right after start-up. Together with the absence of a progress
        // dialog, this shows that a refusal left the connector untouched.
        EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
        EXPECT_EQ(helper_->GetConnector().GetChannel(), &helper_->GetPortChannel());
        EXPECT_TRUE(ui_.GetCalls(CallKind::kJobProgress).empty());
    }

    // Null until StartWithChannel runs, or until a test assigns it after StartOverNet.
    CDeviceObject* transmitter_ = nullptr;
};

// Without a station adapter, every Lan job is refused before anything connects. The recorded calls
// show that commands are refused for the missing server connection. The event-log job first asks
// for its parameters and is then refused for the unloaded client library, and the firmware upload
// is refused for the same library reason.
TEST_F(JobSetupTest, TheLanChannelNeedsTheServerConnection) {
    StartWithChannel("Channel.Lan");
    const int32_t t = transmitter_->GetObjectId();
    EXPECT_FALSE(Jobs().ExecuteCommands(transmitter_, {{t, 16, 0}}, false, false));
    ui_.SetEventLogAnswer(EventLogParameters{});
    EXPECT_FALSE(Jobs().DownloadEventLog(transmitter_, false));
    EXPECT_FALSE(Jobs().UploadFirmware(transmitter_, WriteFirmware(128), false));
    const std::string eventLog = std::to_string(static_cast<int>(CallKind::kEventLogParameters));
    EXPECT_EQ(UiCalls(), (std::vector<std::string>{
                             Message("Отсутсвует подключение к серверу ПЦН"),
                             eventLog + "||event.log",
                             Message("Не загружена библиотека клиента ПЦН"),
                             Message("Не загружена библиотека клиента ПЦН"),
                         }));
    ExpectNothingStarted();

    // With the server connection given, the job runs and the channel reports it closed.
    CDisconnectedServer server;
    // The server is a local object, so the adapter is set to null again before the test ends.
    helper_->SetStationAdapter(nullptr, &server);
    ui_.ClearCalls();
    // Execute returns false here because the job's progress showed a failure line.
    EXPECT_FALSE(Execute(transmitter_, {{t, 16, 0}}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "0|-1|Открытие соединения (Соединение через TCP/IP сервера ПЦН) ...",
                           "2|-1|Необходимо установить соединение с сервером ПЦН"}));
    // The connector is left on the Lan channel after the job ends, whereas a refusal before
    // connecting left it on the Port channel.
    EXPECT_EQ(helper_->GetConnector().GetChannel(), &helper_->GetLanChannel());
    helper_->SetStationAdapter(nullptr, nullptr);
}

// The transmitter here has no PhoneNumber set, unlike in the tests that call SetConfigValue. The
// refusal comes as a message, and no job starts.
TEST_F(JobSetupTest, TheModemNeedsAPhoneNumber) {
    StartWithChannel("Channel.Modem");
    EXPECT_FALSE(
        Jobs().ExecuteCommands(transmitter_, {{transmitter_->GetObjectId(), 16, 0}}, false, false));
    EXPECT_EQ(UiCalls(),
              (std::vector<std::string>{Message("Не задан номер телефона для дозвона")}));
    ExpectNothingStarted();
}

// A null object, a panel whose transmitter is missing, and a null target for the event log or a
// firmware upload are all refused without any message. An empty command list returns true and
// starts nothing.
TEST_F(JobSetupTest, NothingToDoAndNobodyToDoItFor) {
    StartWithChannel("Channel.NET");
    EXPECT_FALSE(Jobs().ExecuteCommands(nullptr, {{1, 16, 0}}, false, false));
    EXPECT_TRUE(Jobs().ExecuteCommands(transmitter_, {}, false, false));
    // A panel whose transmitter is not in the list.
    CDeviceObject* stray = Add("PKP.TEST.01", -1, 4321, 2, 1);
    EXPECT_FALSE(Jobs().ExecuteCommands(stray, {{stray->GetObjectId(), 2, 0}}, false, false));
    ui_.SetEventLogAnswer(EventLogParameters{});
    EXPECT_FALSE(Jobs().DownloadEventLog(stray, false));
    EXPECT_FALSE(Jobs().DownloadEventLog(nullptr, false));
    EXPECT_FALSE(Jobs().UploadFirmware(nullptr, WriteFirmware(128), false));
    EXPECT_TRUE(ui_.GetCalls(CallKind::kMessage).empty());
    ExpectNothingStarted();
}

// A transmitter without a DeviceID cannot be addressed (-1 is also what ends a job): each job
// says so once its channel is chosen, and nothing reaches the device.
TEST_F(JobSetupTest, ATransmitterWithoutADeviceIdIsToldAndNothingIsSent) {
    StartOverNet();
    // The transmitter is added with -1 as its DeviceID.
    CDeviceObject* unnumbered = Add("SPI.TEST.01", -1, -1, 0, -1);
    ASSERT_NE(unnumbered, nullptr);
    ui_.SetEventLogAnswer(EventLogParameters{});
    EXPECT_FALSE(
        Jobs().ExecuteCommands(unnumbered, {{unnumbered->GetObjectId(), 16, 0}}, false, false));
    EXPECT_FALSE(Jobs().DownloadEventLog(unnumbered, false));
    EXPECT_FALSE(Jobs().UploadFirmware(unnumbered, WriteFirmware(128), false));
    // The same refusal comes from each of the three jobs. The event-log job shows its parameter
    // dialog before giving it.
    const std::string refusal = Message("Не задан заводской номер СПИ");
    EXPECT_EQ(UiCalls(),
              (std::vector<std::string>{
                  refusal,
                  std::to_string(static_cast<int>(CallKind::kEventLogParameters)) + "||event.log",
                  refusal,
                  refusal,
              }));
    // A control panel's firmware goes to the serial number given, which cannot be -1 either.
    CDeviceObject* panel = AddPanel(2, 1, true);
    // The panel's upload asks for a serial number and refuses -1 with its own message, once the
    // dialog has been answered.
    ui_.SetSerialNumberAnswer("-1");
    ui_.ClearCalls();
    EXPECT_FALSE(Jobs().UploadFirmware(panel, WriteFirmware(128), false));
    EXPECT_EQ(UiCalls(), (std::vector<std::string>{
                             std::to_string(static_cast<int>(CallKind::kSerialNumber)) + "||",
                             Message("Неверный серийный номер устройства"),
                         }));
    EXPECT_TRUE(ui_.GetCalls(CallKind::kJobProgress).empty());
    EXPECT_EQ(helper_->GetConnector().GetDeviceId(), -1);
    // No request reached the simulated device through any of these refusals.
    EXPECT_TRUE(Engine().GetRequests().empty());
}

// Nothing sets the event-log or serial-number answers here, so both dialogs end unanswered. Both
// jobs then return true and start nothing.
TEST_F(JobSetupTest, DialogsCancelledStartNothing) {
    StartWithChannel("Channel.Lan");
    EXPECT_TRUE(Jobs().DownloadEventLog(transmitter_, false));
    CDeviceObject* panel = AddPanel(2, 1, true);
    EXPECT_TRUE(Jobs().UploadFirmware(panel, WriteFirmware(128), false));
    EXPECT_EQ(UiCalls(),
              (std::vector<std::string>{
                  std::to_string(static_cast<int>(CallKind::kEventLogParameters)) + "||event.log",
                  std::to_string(static_cast<int>(CallKind::kSerialNumber)) + "||",
              }));
    // Confirmed, the panel's upload goes on to the channel.
    ui_.SetSerialNumberAnswer("4321");
    // Once the serial number is given, the upload reaches the Lan channel check and fails for the
    // unloaded client library, as in TheLanChannelNeedsTheServerConnection.
    EXPECT_FALSE(Jobs().UploadFirmware(panel, WriteFirmware(128), false));
    EXPECT_EQ(UiCalls().back(), Message("Не загружена библиотека клиента ПЦН"));
    ExpectNothingStarted();
}

// Every file of 12 bytes up to 1 MiB is read whole; any other is refused with its reason before
// the channel is touched, and nothing reaches the device.
TEST_F(JobSetupTest, FirmwareFilesThatCannotBeUsedAreToldBeforeConnecting) {
    StartOverNet();
    transmitter_ = AddTransmitter();
    // 12 and kMaxFirmwareFileSize are the two ends of the accepted range, so the read succeeds at
    // both bounds. Each file read must match the bytes on disk exactly.
    for (size_t size : {size_t{12}, size_t{127}, size_t{128}, kMaxFirmwareFileSize}) {
        SCOPED_TRACE(size);
        const std::string path = WriteFirmware(size);
        std::vector<uint8_t> data;
        std::string error;
        EXPECT_TRUE(ReadFirmwareFile(path, data, error)) << error;
        EXPECT_EQ(error, "");
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    }
    // A link is followed.
    ASSERT_TRUE(testsupport::MakeLink(WriteFirmware(200), temp_.File("linked.sbin")));
    std::vector<uint8_t> linked;
    std::string linkError;
    EXPECT_TRUE(ReadFirmwareFile(temp_.File("linked.sbin"), linked, linkError)) << linkError;
    EXPECT_EQ(linked.size(), 200U);

    // The reasons are Russian whatever the locale; a named pipe or a device is refused without
    // waiting for a writer, a device without even being opened.
    std::setlocale(LC_ALL, "C");
    testsupport::NamedPipe pipe(temp_.File("fifo.sbin"));
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    const std::string huge = temp_.File("huge.sbin");
    // 64ULL << 30 is 68719476736 bytes, the size the expected message quotes. A sparse file
    // reaches that size without using that much space.
    ASSERT_TRUE(testsupport::MakeSparseFile(huge, 64ULL << 30));
    const std::string plain = temp_.Write("plain.txt", "x");
    const std::string locked = WriteFirmware(200);
    // Mode 0 leaves no permission bits, and the "locked" case expects the refusal "нет прав
    // доступа" for this file.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"", "Не задан файл ПО"},
        {WriteFirmware(0), "Неверный размер файла ПО " + temp_.File("fw0.sbin") +
                               ": 0 байт (допустимо от 12 до 1048576 байт)"},
        {WriteFirmware(11), "Неверный размер файла ПО " + temp_.File("fw11.sbin") +
                                ": 11 байт (допустимо от 12 до 1048576 байт)"},
        {WriteFirmware(kMaxFirmwareFileSize + 1),
         "Неверный размер файла ПО " + temp_.File("fw1048577.sbin") +
             ": 1048577 байт (допустимо от 12 до 1048576 байт)"},
        {temp_.File("missing.sbin"), "Невозможно открыть файл ПО " + temp_.File("missing.sbin") +
                                         ": нет такого файла или папки"},
        {locked, "Невозможно открыть файл ПО " + locked + ": нет прав доступа"},
        {plain + "/fw.sbin",
         "Невозможно открыть файл ПО " + plain + "/fw.sbin: часть пути не является папкой"},
        {temp_.Path(), "Невозможно открыть файл ПО " + temp_.Path() + ": это папка"},
        {pipe.Path(), "Невозможно открыть файл ПО " + pipe.Path() + ": это не обычный файл"},
        {"/dev/zero", "Невозможно открыть файл ПО /dev/zero: это не обычный файл"},
        {device.Path(), "Невозможно открыть файл ПО " + device.Path() + ": это не обычный файл"},
        {huge, "Неверный размер файла ПО " + huge +
                   ": 68719476736 байт (допустимо от 12 до 1048576 байт)"},
    };
    testsupport::ScopedFilePermissions permissions;
    ASSERT_TRUE(permissions.IsActive());
    // Each bad path is checked twice. The file reader alone must fail and leave data empty. The
    // whole upload must then show exactly one error box with the same reason, which proves it is
    // refused before any channel is touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> data;
        std::string error;
        EXPECT_FALSE(ReadFirmwareFile(c.path, data, error));
        EXPECT_TRUE(data.empty());
        ui_.ClearCalls();
        EXPECT_FALSE(Jobs().UploadFirmware(transmitter_, c.path, false));
        EXPECT_EQ(UiCalls(), std::vector<std::string>{Message(c.message)});
    }
    // Refusing the pipe and the device must not block waiting for a writer, and the device must
    // never have been opened.
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_FALSE(device.WasOpened());
    // The connector's log keeps the system's own text.
    EXPECT_NE(temp_.Read(CConnector::kLogName)
                  .find("Cannot read the firmware file " + temp_.File("missing.sbin") +
                        ": No such file or directory (errno 2)"),
              std::string::npos);
    // After every refusal, the connector still holds the state start-up left it in.
    ExpectNothingStarted();
    EXPECT_TRUE(Engine().GetRequests().empty());
}

// A panel's commands use its transmitter's DeviceID, password and phone. A panel's firmware goes
// to the serial number given, here 4321, with the panel's own Password and PhoneNumber. A
// transmitter's firmware without a serial uses its own values.
TEST_F(JobSetupTest, TargetsAndPasswords) {
    StartWithChannel("Channel.NET");
    CJobSetup commands(*helper_, ui_, JobKind::kCommands);
    CJobSetup firmware(*helper_, ui_, JobKind::kFirmware);
    CDeviceObject* panel =
        Add("PKP.TEST.01", 777, jobtest::kDeviceId, 2, 1, "Password=11111\r\nPhoneNumber=55\r\n");
    ASSERT_TRUE(transmitter_->SetConfigValue("PhoneNumber", "5551234"));
    struct Case {
        const char* name;
        CJobSetup* setup;
        CDeviceObject* object;
        std::optional<int32_t> serial;
        int32_t deviceId;
        std::string password;
        std::string phone;
    };
    const Case cases[] = {
        {"transmitter", &commands, transmitter_, {}, jobtest::kDeviceId, "85207", "5551234"},
        {"panel's commands", &commands, panel, {}, jobtest::kDeviceId, "85207", "5551234"},
        {"panel's firmware", &firmware, panel, 4321, 4321, "11111", "55"},
        {"transmitter's firmware",
         &firmware,
         transmitter_,
         {},
         jobtest::kDeviceId,
         "85207",
         "5551234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobTarget target;
        // The serial is optional. With none given, the target comes from the object or from its
        // transmitter.
        ASSERT_TRUE(c.setup->FindTarget(c.object, c.serial, target));
        EXPECT_EQ(target.deviceId, c.deviceId);
        EXPECT_EQ(target.password, c.password);
        EXPECT_EQ(target.phoneNumber, c.phone);
    }
}

// The cases also show that the choice is case-sensitive. "channel.net" is unknown and keeps the
// USB channel set below, while an empty name sends a firmware upload to the Port channel in soft
// mode.
TEST_F(JobSetupTest, TheChannelOfTheIniFileIsPreparedForTheJob) {
    struct Case {
        std::string channel;
        JobKind kind;
        std::string chosen;  // section name of the connector's channel afterwards
        uint32_t flags;
    };
    const Case cases[] = {
        {"Channel.Port", JobKind::kCommands, "Channel.Port", 0},
        {"Channel.Port", JobKind::kFirmware, "Channel.Port", CConnectorDevice::kSoftMode},
        {"Channel.Modem", JobKind::kEventLog, "Channel.Modem", 0},
        {"Channel.USB", JobKind::kCommands, "Channel.USB", 0},
        {"Channel.NET", JobKind::kFirmware, "Channel.NET", 0},
        {"Channel.Lan", JobKind::kCommands, "Channel.Lan", 3},
        // An unknown name keeps the current channel, with a fresh stream protocol, for
        // commands and event logs; a firmware upload goes to the Port channel.
        {"channel.net", JobKind::kCommands, "Channel.USB", 0},
        {"", JobKind::kEventLog, "Channel.USB", 0},
        {"", JobKind::kFirmware, "Channel.Port", CConnectorDevice::kSoftMode},
    };
    // The Lan case needs a station server to be present, even one that is not connected, or
    // ChooseChannel would refuse it.
    CDisconnectedServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel + " " + std::to_string(static_cast<int>(c.kind)));
        // Each case restarts the helper with its own ini file, so no case sees another's channel
        // state.
        StartWithChannel(c.channel);
        helper_->SetStationAdapter(nullptr, &server);
        ASSERT_TRUE(transmitter_->SetConfigValue("PhoneNumber", "5551234"));
        ASSERT_TRUE(transmitter_->SetConfigValue("Password", "abc"));
        CConnector& connector = helper_->GetConnector();
        // An earlier job left the USB channel in firmware mode, and a line.
        helper_->GetUsbChannel().AttachSoftProtocol(connector.CreateSoftProtocol());
        connector.SetChannel(&helper_->GetUsbChannel());
        helper_->GetPortChannel().SetDialNumber("1");
        helper_->GetPortChannel().SetInitString("ATZ");
        connector.PostProgress("старая строка", -1);

        CJobSetup setup(*helper_, ui_, c.kind);
        JobTarget target;
        ASSERT_TRUE(setup.FindTarget(transmitter_, std::nullopt, target));
        ASSERT_TRUE(setup.ChooseChannel(target));
        // Soft mode is requested only for the cases that expect kSoftMode in the flags, which are
        // the firmware uploads that end on the Port channel.
        setup.PrepareSession(target, c.flags == CConnectorDevice::kSoftMode);
        EXPECT_EQ(setup.GetChannelName(), c.chosen);
        ASSERT_NE(connector.GetChannel(), nullptr);
        EXPECT_EQ(connector.GetChannel()->GetSectionName(), c.chosen);
        EXPECT_EQ(connector.GetChannel()->GetFlags(), c.flags);
        EXPECT_EQ(connector.GetDeviceId(), jobtest::kDeviceId);
        EXPECT_EQ(connector.PopMessage(), nullptr);
        // PrepareSession sets the connector's answer timeout to the value the simulated device
        // tests use.
        EXPECT_EQ(connector.GetTimeout(), testsupport::kDeviceAnswerMs);
        if (c.chosen == "Channel.Port") {
            EXPECT_EQ(helper_->GetPortChannel().GetDialNumber(), "");
            EXPECT_EQ(helper_->GetPortChannel().GetInitString(), "");
        }
        if (c.chosen == "Channel.Modem") {
            EXPECT_EQ(helper_->GetModemChannel().GetDialNumber(), "5551234");
            EXPECT_EQ(helper_->GetModemChannel().GetInitString(), "AT+CBST=71");
        }

        // The job's progress runs until the worker has ended; a failure line counts.
        for (bool fail : {false, true}) {
            CEndingWorker worker(connector, fail);
            // The device id is set again before each worker, because the previous worker ended its
            // job by setting it to -1.
            connector.SetDeviceId(jobtest::kDeviceId);
            // Run returns true exactly when the job showed a failure line. It returns only after
            // the worker has ended.
            EXPECT_EQ(setup.Run(worker, {}), fail);
            EXPECT_FALSE(worker.IsRunning());
        }
        helper_->SetStationAdapter(nullptr, nullptr);
    }
}

TEST_F(JobSetupTest, TheDeviceTakesTheKeyOfTheConnectionPassword) {
    struct Case {
        const char* stored;  // the transmitter's "Password"
        const char* device;  // what the device knows
        bool opens;
    };
    const Case cases[] = {
        {"abc", "abc", true}, {"0123456789", "01234567", true}, {"99999", "85207", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        devsim::DeviceScenario scenario = jobtest::MakeScenario();
        scenario.password = c.device;
        StartOverNet(scenario);
        // The two waits bound how long the silent-device case runs. The same count appears as
        // GetRejectedCount() of 2.
        helper_->GetNetChannel().SetTimings(ChannelTimings{2});  // a silent device: two waits
        CDeviceObject* transmitter =
            Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1, std::string("Password=") + c.stored);
        EXPECT_EQ(Execute(transmitter, {{transmitter->GetObjectId(), 16, 0}}), c.opens);
        EXPECT_EQ(Engine().HasSession(), c.opens);
        if (!c.opens) {
            // The device cannot open the authentication and stays silent.
            EXPECT_EQ(Lines(),
                      (std::vector<std::string>{jobtest::kOpenNet, "2|-1|Нет ответа на запрос",
                                                jobtest::kClose, jobtest::kOk}));
            EXPECT_EQ(Engine().GetRejectedCount(), 2);
        }
    }
}

// A stored transmitter whose connection password really is empty keeps it: its job
// authenticates with the empty password, and the store is written back as it was.
TEST_F(JobSetupTest, AStoredEmptyPasswordIsKeptAndConnects) {
    // The empty password is set on the device side, and the store written below also keeps an
    // empty Password.
    devsim::DeviceScenario scenario = jobtest::MakeScenario();
    scenario.password = "";
    // The version the type check reports, as the store keeps it.
    const auto& v = scenario.version;
    // The four version bytes are assembled low byte first. For example, bytes {1,2,3,4} give
    // 0x04030201. The store holds this value as a signed int32, which is why it is cast before
    // being formatted.
    const uint32_t version = v[0] | v[1] << 8 | v[2] << 16 | static_cast<uint32_t>(v[3]) << 24;
    const std::string store = devicetest::StoreText(
        devicetest::ListItemText(1, "SPI.TEST.01",
                                 {{"Name", "Склад"},
                                  {"DeviceID", std::to_string(jobtest::kDeviceId)},
                                  {"PID", "-1"},
                                  {"Address", "0"},
                                  {"Partition", "-1"},
                                  {"DeviceFlags", "0"},
                                  {"Version", std::to_string(static_cast<int32_t>(version))},
                                  {"PhoneNumber", ""},
                                  {"Password", ""},
                                  {"257", "3"},
                                  {"258", "60"},
                                  {"259", "1"}}));
    // The store file is written before StartOverNet, so the helper loads transmitter 1 from it.
    WriteData(CDeviceHelper::kStoreFileName, store);
    StartOverNet(scenario);
    // A device that cannot open the authentication stays silent: two waits for it at most.
    helper_->GetNetChannel().SetTimings(ChannelTimings{2});
    CDeviceObject* transmitter = helper_->FindObject(1);
    ASSERT_NE(transmitter, nullptr);
    EXPECT_EQ(transmitter->GetPassword(), "");

    // The inode is recorded to tell a rewritten store from an untouched one. The check relies on
    // the save replacing the file, which gives it a new inode.
    struct stat before {};
    ASSERT_EQ(stat(StorePath().c_str(), &before), 0);
    // A restart: the answer is not used, and the object is saved after it.
    EXPECT_TRUE(Execute(transmitter, {{1, 59, 0}}));
    EXPECT_TRUE(Engine().HasSession());
    EXPECT_EQ(Engine().GetRejectedCount(), 0);
    struct stat after {};
    ASSERT_EQ(stat(StorePath().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the store was not written";
    // The rewritten store must equal the text written at the start, including the empty Password.
    EXPECT_EQ(ReadStore(), store);
}

// The panel's DeviceID is the transmitter's, and its DeviceFlags are set to 1.
TEST_F(JobSetupTest, APanelConnectsAsItsTransmitter) {
    StartOverNet();
    AddTransmitter();
    CDeviceObject* panel = Add("PKP.TEST.01", 777, jobtest::kDeviceId, jobtest::kMasterPanel, 1,
                               "Password=11111\r\nDeviceFlags=1\r\n");
    EXPECT_TRUE(Execute(panel, {{panel->GetObjectId(), 1, 0}}));
    const std::vector<devsim::SimRequest> requests = Engine().GetRequests();
    // A single command to the panel produces three requests, and every one of them is addressed
    // with the transmitter's DeviceID.
    ASSERT_EQ(requests.size(), 3u);
    for (const devsim::SimRequest& request : requests) {
        EXPECT_EQ(request.deviceId, static_cast<uint32_t>(jobtest::kDeviceId));
    }
    EXPECT_EQ(requests[0].kind, 2);
    EXPECT_EQ(Engine().GetRejectedCount(), 0);
}

}  // namespace
