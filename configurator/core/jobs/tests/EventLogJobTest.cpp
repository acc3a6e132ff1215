#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EventLogDevice.h"
#include "FileConditions.h"
#include "NetSession.h"
#include "ScopedLogFolder.h"
#include "TcpDeviceSimulator.h"
#include "TempFolder.h"
#include "TransferTestSupport.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"
#include "jobs/LoadEventProcessor.h"
#include "link/ChannelTimings.h"
#include "protocol/RequestPacket.h"

namespace {

namespace ev = devsim::events;
using namespace std::string_literals;

constexpr uint32_t kPasswordKey = 0x101211DD;  // "85207" with DeviceID 1234

const uint32_t kT1 = ev::PackTime(2013, 4, 21, 5, 42, 7);
const uint32_t kT2 = ev::PackTime(2024, 12, 31, 23, 59, 59);
const uint32_t kT3 = ev::PackTime(2000, 1, 2, 3, 4, 5);

std::vector<uint8_t> FloatBytes(float value) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> Text(const std::string& utf8) {
    std::string bytes = Utf8ToCp1251(utf8);
    return {bytes.begin(), bytes.end()};
}

// Every record and value type, four records a page. The fifth page opens with an unknown record
// type, which hides the rest of that page; the sixth ends in a record cut short.
std::vector<std::vector<uint8_t>> ScriptedLog() {
    return {
        ev::DeviceEvent(kT1, 1234, 1, 77, 555, 3, 9, 884, 1, {0x05}),
        ev::SkippedRecord(1),
        ev::OwnEvent(kT1, 1029, 4, {0x34, 0x82}),
        ev::OwnEvent(kT2, 1043, 5, {0xBC, 0x0A}),

        ev::OwnEvent(kT2, 1000, 1, {0x10, 0x27}),
        ev::SkippedRecord(3),
        ev::TextEvent(kT3, Utf8ToCp1251("Проверка связи")),
        ev::OwnEvent(kT3, 773, 2, FloatBytes(123.456f)),

        ev::OwnEvent(kT3, 1281, 8, {0x01, 0x02, 0x03}),
        ev::SkippedRecord(4),
        ev::OwnEvent(kT3, 1055, 3, Text("AT+CMGR")),
        ev::DeviceEvent(kT1, 1234, 2, 65535, 0xFFFFFFFF, 255, 1, 777, 6, {0x01, 0x02}),

        ev::OwnEvent(kT1, 880, 1, {0x00, 0x01}),
        ev::OwnEvent(kT1, 259, 1, std::vector<uint8_t>(9, 0x01)),
        ev::DeviceEvent(kT2, 1234, 0, 1, 7, 4, 2, 1792, 4, {0x39, 0x30}),
        ev::OwnEvent(kT2, 1805, 1, {0x02}),

        {0x09, 0x01, 0x02, 0x03, 0x04},
        ev::OwnEvent(kT1, 1026, 1, {0x07}),
        ev::TextEvent(kT1, "lost"),
        ev::OwnEvent(kT1, 1026, 1, {0x08}),

        ev::OwnEvent(kT1, 1026, 1, {0x01}),
        {0x07, 0x0D, 0xD5, 0xA2, 0x1E, 0x02, 0x04, 0x01, 0x0A, 0x01, 0x02},
    };
}

// What an earlier download left in the output file: longer than the logs written over it, with
// a zero byte and no line end at its close, so that a file kept, emptied or written over differs.
const std::string kEarlierLog =
    "[0001] 01.02.2019 10:20:30 - Тревога, Шлейф: 3\r\n"
    "[0002] 01.02.2019 10:21:00 - Восстановление после тревоги, Шлейф: 3\r\n"
    "\0\xFF not a line"s;

// The download through the real connector and NET channel against the simulated transmitter.
class EventLogJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_.SetPageSize(4);
        log_.Install(simulator_.GetEngine());
        std::string error;
        ASSERT_TRUE(simulator_.Start(0, error)) << error;
        session_ = std::make_unique<NetSession>(simulator_.GetPort(), 1234, kPasswordKey);
        host_ = std::make_unique<CTestJobHost>(session_->connector);
    }

    std::vector<std::string> Download(uint16_t maxCount, uint8_t bank, const std::string& path) {
        session_->connector.SetDeviceId(1234);  // as the job set-up does
        CLoadEventProcessor job(*host_, maxCount, bank, path);
        RunJob(job, session_->connector);
        return TakeLines(session_->connector);
    }

    // Each answer is waited for `answerMs`, and a request is sent once.
    void WaitForAnswers(int answerMs) {
        host_ = std::make_unique<CTestJobHost>(session_->connector, answerMs);
        session_->channel.SetTimings(ChannelTimings{.tries = 1});
    }

    std::string OutputPath() const { return JoinPath(folder_.Path(), "event.log"); }

    std::string ReadOutput() const {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(OutputPath(), text));
        return text;
    }

    void WriteEarlierLog() const {
        folder_.Write("event.log", kEarlierLog);
        EXPECT_EQ(ReadOutput(), kEarlierLog) << "the earlier log is in place";
    }

    std::vector<devsim::SimRequest> Requests(int code) {
        std::vector<devsim::SimRequest> found;
        for (const auto& request : simulator_.GetEngine().GetRequests()) {
            if (request.code == code) {
                found.push_back(request);
            }
        }
        return found;
    }

    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    devsim::CEventLogDevice log_;
    devsim::CTcpDeviceSimulator simulator_;
    std::unique_ptr<NetSession> session_;
    std::unique_ptr<CTestJobHost> host_;
};

const std::string kOpening = "0|-1|Открытие соединения (Соединение через канал TCP/IP) ...";
const std::string kOpenLog = "0|63|Команда: Чтение адреса события с указанной глубиной";
const std::string kRead = "0|64|Команда: Чтение событий по адресу";

std::vector<std::string> Expected(int pages, const std::string& final) {
    std::vector<std::string> lines = {kOpening, "1|-1| - OK", kOpenLog, "1|63| - OK"};
    for (int i = 0; i < pages; ++i) {
        lines.push_back(kRead);
        lines.push_back("1|64| - OK");
    }
    lines.push_back(final);
    lines.push_back("0|-1|Закрытие соединения ...");
    lines.push_back("1|-1| - OK");
    return lines;
}

TEST_F(EventLogJobTest, WholeLogMatchesTheGoldenFile) {
    log_.SetBank(0, ScriptedLog());
    EXPECT_EQ(Download(100, 0, OutputPath()),
              Expected(7, "0|-1|Загрузка журнала событий закончена. Загружено 14 событий"));

    std::string golden;
    ASSERT_TRUE(ReadWholeFile(
        IRVAK_SOURCE_DIR "/configurator/core/jobs/tests/data/EventLogGolden.txt", golden));
    EXPECT_EQ(ReadOutput(), golden);

    // Each page goes on from the position the device gave; the last answer repeats it.
    EXPECT_EQ(log_.GetReadPositions(),
              (std::vector<uint32_t>{5000, 5004, 5008, 5012, 5016, 5020, 5022}));
    auto open = Requests(63);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].address, 0);
    EXPECT_EQ(open[0].data, (std::vector<uint8_t>{100, 0, 0}));
    auto reads = Requests(64);
    ASSERT_EQ(reads.size(), 7u);
    EXPECT_EQ(reads[1].data, (std::vector<uint8_t>{0x8C, 0x13, 0, 0, 0x00, 0x10, 0}));
}

TEST_F(EventLogJobTest, CountBankAndBothEndConditions) {
    std::vector<std::vector<uint8_t>> bank;
    for (uint8_t i = 1; i <= 6; ++i) {
        bank.push_back(ev::OwnEvent(kT1, 1026, 1, {i}));
    }
    log_.SetBank(1, bank);
    log_.SetEnd(devsim::EventLogEnd::kZeroWord);
    // The latest three events of bank 1.
    auto lines = Download(3, 1, OutputPath());
    EXPECT_EQ(lines.back(), "1|-1| - OK");
    EXPECT_EQ(lines[lines.size() - 3],
              "0|-1|Загрузка журнала событий закончена. Загружено 3 событий");
    EXPECT_EQ(ReadOutput(),
              "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 4\r\n"
              "[0002] 21.04.2013 05:42:07 - Норма 220В, Данные: 5\r\n"
              "[0003] 21.04.2013 05:42:07 - Норма 220В, Данные: 6\r\n");
    EXPECT_EQ(Requests(63).back().data, (std::vector<uint8_t>{3, 0, 1}));
    // The word 0 ended it although the next position moved on.
    EXPECT_EQ(log_.GetReadPositions(), (std::vector<uint32_t>{5003, 5006}));

    // Command 65 empties the bank; the next position is then the one sent: 0 events.
    session_->connector.SetDeviceId(1234);
    ASSERT_TRUE(session_->connector.Open());
    CRequestPacket clear;
    clear.InitCommand(0, 65, 2000);
    clear.GetPayload().AppendByte(1);
    ASSERT_TRUE(session_->connector.Transact(&clear));
    ASSERT_TRUE(session_->connector.Close());
    TakeLines(session_->connector);
    log_.SetEnd(devsim::EventLogEnd::kSamePosition);
    EXPECT_EQ(Download(3, 1, OutputPath()),
              Expected(1, "0|-1|Загрузка журнала событий закончена. Загружено 0 событий"));
    EXPECT_EQ(ReadOutput(), "");  // the earlier file was emptied
}

// A device that answers the commands in a way the download cannot use: each failure shows as a
// failure line (a failed command's own, followed by the end of the download as a progress line),
// and the connection is closed. An earlier file stays as it was until the device has opened its
// log; from then on what was written stays.
TEST_F(EventLogJobTest, FailuresAreFailureLines) {
    WaitForAnswers(testsupport::kDeviceAnswerMs);  // the silent device is waited out once
    const std::vector<uint8_t> onePage = {0x89, 0x13, 0,    0,    1,    0,    0x07, 0x0D,
                                          0xD5, 0xA2, 0x1E, 0x02, 0x04, 0x01, 0x01, 0x09};
    struct Case {
        const char* name;
        int code;
        std::optional<devsim::SimAnswer> answer;  // nothing: the device does not answer
        std::vector<std::string> tail;            // the lines after the opening of the connection
        std::string file;
        bool afterAPage = false;  // the device answers one page as it should first
    };
    const std::string closing[] = {"0|-1|Закрытие соединения ...", "1|-1| - OK"};
    const Case cases[] = {
        {"63 unanswered",
         63,
         std::nullopt,
         {kOpenLog, "2|63|Нет ответа на запрос", "0|-1|Невозможно открыть журнал событий"},
         kEarlierLog},
        {"63 answers 5 bytes",
         63,
         devsim::SimAnswer{0, {1, 2, 3, 4, 5}},
         {kOpenLog, "1|63| - OK", "2|-1|Невозможно открыть журнал событий"},
         kEarlierLog},
        {"63 answers 7 bytes",
         63,
         devsim::SimAnswer{0, {1, 2, 3, 4, 5, 6, 7}},
         {kOpenLog, "1|63| - OK", "2|-1|Невозможно открыть журнал событий"},
         kEarlierLog},
        {"63 fails",
         63,
         devsim::SimAnswer{5, {}},
         {kOpenLog, "2|63|Номер реле вне допустимого диапазона",
          "0|-1|Невозможно открыть журнал событий"},
         kEarlierLog},
        {"64 answers 5 bytes",
         64,
         devsim::SimAnswer{0, {1, 2, 3, 4, 5}},
         {kOpenLog, "1|63| - OK", kRead, "1|64| - OK", "2|-1|Ошибка в формате данных событий"},
         ""},
        {"64 fails after a page",
         64,
         devsim::SimAnswer{30, {}},
         {kOpenLog, "1|63| - OK", kRead, "1|64| - OK", kRead,
          "2|64|Ошибка выполнения команды. Код = 30", "0|-1|Невозможно прочитать журнал событий"},
         "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 9\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.SetBank(0, {ev::OwnEvent(kT1, 1026, 1, {0x09})});
        auto pages = std::make_shared<int>(0);
        simulator_.GetEngine().SetCommandHandler(
            c.code,
            [pages, onePage, c](const devsim::SimRequest&) -> std::optional<devsim::SimAnswer> {
                if (c.afterAPage && (*pages)++ == 0) {
                    return devsim::SimAnswer{0, onePage};
                }
                return c.answer;
            });
        WriteEarlierLog();
        std::vector<std::string> expected = {kOpening, "1|-1| - OK"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        expected.insert(expected.end(), std::begin(closing), std::end(closing));
        EXPECT_EQ(Download(10, 0, OutputPath()), expected);
        EXPECT_EQ(ReadOutput(), c.file);
        log_.Install(simulator_.GetEngine());  // the normal answers again
    }
}

// "Отмена" while the device has not yet answered the opening of its log: the earlier file stays
// as it was.
TEST_F(EventLogJobTest, ACancelBeforeTheLogIsOpenKeepsTheEarlierFile) {
    WaitForAnswers(4 * testsupport::kWaitLimitMs);  // only the cancel ends the wait in time
    simulator_.GetEngine().SetCommandHandler(
        63, [](const devsim::SimRequest&) { return std::optional<devsim::SimAnswer>(); });
    WriteEarlierLog();
    session_->connector.SetDeviceId(1234);
    CLoadEventProcessor job(*host_, 10, 0, OutputPath());
    const auto started = std::chrono::steady_clock::now();
    auto lines = RunJobCollecting(
        job, session_->connector,
        [this](const std::string& line) {
            if (line != kOpenLog) {
                return;
            }
            // Once the device has the request, so that the job waits for its answer.
            EXPECT_TRUE(testsupport::WaitUntil([this] { return !Requests(63).empty(); }));
            CancelJob(session_->connector);
        },
        testsupport::kWaitLimitMs);
    // The cancel ended it, not the runner's limit nor the answer's far later time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::kWaitLimit);
    EXPECT_EQ(lines, (std::vector<std::string>{kOpening, "1|-1| - OK", kOpenLog,
                                               "2|63|Нет ответа на запрос",
                                               "0|-1|Невозможно открыть журнал событий",
                                               "0|-1|Закрытие соединения ...", "1|-1| - OK"}));
    EXPECT_EQ(session_->connector.GetDeviceId(), -1);
    EXPECT_EQ(Requests(63).size(), 1u);
    EXPECT_EQ(ReadOutput(), kEarlierLog);
}

// The numbered lines of a file; each must carry the number of its place.
int CountNumberedLines(const std::string& text) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without its end";
            break;
        }
        char number[16];
        std::snprintf(number, sizeof(number), "[%04d] ", ++count);
        EXPECT_EQ(text.compare(start, std::strlen(number), number), 0) << text.substr(start, 32);
        start = end + 2;
    }
    return count;
}

// A log that never ends: the download stops once it has written the count it asked for, also
// within a page, with the final text and that count.
TEST_F(EventLogJobTest, AnEndlessLogEndsAtTheCountAskedFor) {
    devsim::InstallEndlessEventLog(simulator_.GetEngine(), 7);
    const auto lines = Download(20, 0, OutputPath());
    EXPECT_EQ(lines, Expected(4, "0|-1|Загрузка журнала событий закончена. Загружено 20 событий"));
    EXPECT_EQ(CountNumberedLines(ReadOutput()), 20);
    // Three pages hold the count; the fourth, which might have said that the log ends, is read.
    EXPECT_EQ(Requests(64).size(), 4u);
}

// "Отмена" during a download from a log that never ends: the download ends as a page that was
// not read, and what was written stays.
TEST_F(EventLogJobTest, AnEndlessLogStoppedMidwayKeepsWhatWasWritten) {
    devsim::InstallEndlessEventLog(simulator_.GetEngine(), 1);
    session_->connector.SetDeviceId(1234);
    CLoadEventProcessor job(*host_, 65535, 0, OutputPath());
    int pages = 0;
    auto lines = RunJobCollecting(
        job, session_->connector,
        [&](const std::string& line) {
            if (line == kRead && ++pages == 50) {
                CancelJob(session_->connector);
            }
        },
        30000);
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> end(lines.end() - 4, lines.end());
    const bool stoppedInAWait = end[0] == "2|64|Нет ответа на запрос";
    EXPECT_EQ(end[1], stoppedInAWait ? "0|-1|Невозможно прочитать журнал событий"
                                     : "2|-1|Невозможно прочитать журнал событий")
        << ::testing::PrintToString(end);
    EXPECT_EQ(end[2], "0|-1|Закрытие соединения ...");
    EXPECT_EQ(end[3], "1|-1| - OK");
    const int written = CountNumberedLines(ReadOutput());
    EXPECT_GE(written, 49);
    EXPECT_LT(written, 65535);
    // The openings of the connection and the log, each page read, the close.
    EXPECT_EQ(static_cast<int>(LinesOfKind(lines, 1).size()), 2 + written + 1)
        << "every page read was written";
}

// Once the device has opened its log, the earlier file holds the new lines only; a log of no
// events leaves it empty.
TEST_F(EventLogJobTest, AnEarlierFileIsReplacedOnceTheLogIsOpen) {
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> bank;
        int pages;
        std::string final;
        std::string file;
    } cases[] = {
        {"one event",
         {ev::OwnEvent(kT1, 1026, 1, {0x09})},
         2,
         "0|-1|Загрузка журнала событий закончена. Загружено 1 событий",
         "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 9\r\n"},
        {"no events", {}, 1, "0|-1|Загрузка журнала событий закончена. Загружено 0 событий", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.SetBank(0, c.bank);
        WriteEarlierLog();
        EXPECT_EQ(Download(10, 0, OutputPath()), Expected(c.pages, c.final));
        EXPECT_EQ(ReadOutput(), c.file);
    }
}

// An output file that cannot be created stops the job before it connects, with the reason in
// Russian whatever the locale and the system's own text in the connector's log; a folder, a
// named pipe or a device is refused at once, and stays as it was.
TEST_F(EventLogJobTest, AnOutputFileThatCannotBeCreatedIsToldInRussianBeforeConnecting) {
    std::setlocale(LC_ALL, "C");
    testsupport::NamedPipe pipe(folder_.File("pipe.log"));
    const std::string locked = folder_.File("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0500), 0);
    const struct {
        std::string path;
        const char* reason;
        const char* logged;
    } cases[] = {
        {folder_.File("no-such-folder/event.log"), "нет такого файла или папки",
         "No such file or directory (errno 2)"},
        {JoinPath(locked, "event.log"), "нет прав доступа", "Permission denied (errno 13)"},
        {folder_.Path(), "это папка", "Is a directory (errno 21)"},
        {pipe.Path(), "это не обычный файл", "not a regular file (errno -1000)"},
        {"/dev/null", "это не обычный файл", "not a regular file (errno -1000)"},
    };
    testsupport::ScopedFilePermissions permissions;
    ASSERT_TRUE(permissions.IsActive());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(
            Download(10, 0, c.path),
            (std::vector<std::string>{"2|-1|Невозможно создать файл " + c.path + ": " + c.reason}));
        EXPECT_NE(
            folder_.Read(CConnector::kLogName).find("Cannot create " + c.path + ": " + c.logged),
            std::string::npos);
    }
    EXPECT_EQ(simulator_.GetConnectionCount(), 0);
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(pipe.Exists());
}

// The output file behind a link is the file that the link names, and the link stays; a device,
// even behind a link, is refused before it is opened and before connecting.
TEST_F(EventLogJobTest, AnOutputFileBehindALinkIsWrittenAndADeviceIsNeverOpened) {
    log_.SetBank(0, ScriptedLog());
    const std::string kept = folder_.File("kept/event.log");
    ASSERT_TRUE(MakeFolders(folder_.File("kept")));
    ASSERT_TRUE(testsupport::MakeLink(kept, OutputPath()));
    EXPECT_EQ(Download(100, 0, OutputPath()),
              Expected(7, "0|-1|Загрузка журнала событий закончена. Загружено 14 событий"));
    EXPECT_TRUE(testsupport::IsLink(OutputPath()));
    std::string golden;
    ASSERT_TRUE(ReadWholeFile(
        IRVAK_SOURCE_DIR "/configurator/core/jobs/tests/data/EventLogGolden.txt", golden));
    EXPECT_EQ(folder_.Read("kept/event.log"), golden);

    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    const std::string deviceLink = folder_.File("device.log");
    ASSERT_TRUE(testsupport::MakeLink(device.Path(), deviceLink));
    for (const std::string& path : {device.Path(), deviceLink}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Download(10, 0, path),
                  (std::vector<std::string>{"2|-1|Невозможно создать файл " + path +
                                            ": это не обычный файл"}));
    }
    EXPECT_FALSE(device.WasOpened());
    EXPECT_EQ(simulator_.GetConnectionCount(), 1);
}

// The program around the download, whose memory runs out as it takes the answer of the command
// of that number (from 1): the command itself has run.
class CNoMemoryJobHost : public CTestJobHost {
public:
    CNoMemoryJobHost(CConnector& connector, int failingCommand)
        : CTestJobHost(connector), failingCommand_(failingCommand) {}

    bool RunSimpleCommand(int code, std::span<const uint8_t> request, std::span<uint8_t> answer,
                          size_t& answerLength) override {
        const bool done = CTestJobHost::RunSimpleCommand(code, request, answer, answerLength);
        if (++commands_ == failingCommand_) {
            throw std::bad_alloc();
        }
        return done;
    }

private:
    const int failingCommand_;
    int commands_ = 0;
};

// Memory that runs out inside the download ends it as a failure: a failure line with the
// reason, the connection closed and device ID -1, which ends the progress dialog's wait. An
// earlier file stays as it was while the log is not open; from then on what was written stays.
TEST_F(EventLogJobTest, MemoryThatRunsOutEndsTheDownloadWithAFailureLine) {
    const struct {
        const char* what;
        int failingCommand;
        int pages;  // read before
        std::string file;
    } cases[] = {
        {"opening the log", 1, 0, kEarlierLog},
        {"reading the second page", 3, 1,
         "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 1\r\n"
         "[0002] 21.04.2013 05:42:07 - Норма 220В, Данные: 2\r\n"},
    };
    std::vector<std::vector<uint8_t>> bank;
    for (uint8_t i = 1; i <= 6; ++i) {
        bank.push_back(ev::OwnEvent(kT1, 1026, 1, {i}));
    }
    log_.SetPageSize(2);
    log_.SetBank(0, bank);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteEarlierLog();
        CNoMemoryJobHost host(session_->connector, c.failingCommand);
        session_->connector.SetDeviceId(1234);
        CLoadEventProcessor job(host, 10, 0, OutputPath());
        RunJob(job, session_->connector);

        std::vector<std::string> expected = {kOpening, "1|-1| - OK", kOpenLog, "1|63| - OK"};
        for (int i = 0; i < c.pages; ++i) {
            expected.insert(expected.end(), {kRead, "1|64| - OK"});
        }
        if (c.failingCommand > 1) {
            expected.insert(expected.end(), {kRead, "1|64| - OK"});
        }
        expected.insert(expected.end(),
                        {"2|-1|Загрузка журнала событий прервана: недостаточно памяти",
                         "0|-1|Закрытие соединения ...", "1|-1| - OK"});
        EXPECT_EQ(TakeLines(session_->connector), expected);
        EXPECT_EQ(session_->connector.GetDeviceId(), -1);
        EXPECT_EQ(ReadOutput(), c.file);
    }
}

TEST_F(EventLogJobTest, AFailedOpenEndsTheJob) {
    simulator_.Stop();  // nobody listens any more
    log_.SetBank(0, ScriptedLog());
    EXPECT_EQ(Download(10, 0, OutputPath()),
              (std::vector<std::string>{kOpening, "2|-1|Невозможно открыть устройство"}));
}

// The download on a full disk: the lines of the first page cannot be written, which ends the
// job with the reason in Russian; nothing more is read.
class EventLogOnAFullDiskTest : public EventLogJobTest {
protected:
    void SetUp() override {
        // Before any thread starts: a process enters a mount namespace of its own only alone.
        std::string why;
        disk_ = testsupport::MakeFullDisk(fullFolder_, why);
        if (disk_ == nullptr) {
            GTEST_SKIP() << why;
        }
        EventLogJobTest::SetUp();
    }
    void TearDown() override { disk_.reset(); }

    const std::string fullFolder_ = folder_.File("full");
    std::unique_ptr<testsupport::FullDisk> disk_;
};

TEST_F(EventLogOnAFullDiskTest, ALogThatCannotBeWrittenIsToldInRussian) {
    std::setlocale(LC_ALL, "C");
    log_.SetBank(0, ScriptedLog());
    const std::string path = JoinPath(fullFolder_, "event.log");
    auto lines = Download(10, 0, path);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3],
              "2|-1|Невозможно записать файл " + path + ": нет места на диске");
    EXPECT_EQ(log_.GetReadPositions().size(), 1u);  // nothing more was read
    EXPECT_NE(folder_.Read(CConnector::kLogName)
                  .find("Cannot write " + path + ": No space left on device (errno 28)"),
              std::string::npos);
}

}  // namespace
