// The program's connection jobs end to end: the real main window and device helper, the jobs
// started as the menus start them, the Qt dialogs answered and watched as a user would, against
// the transmitter simulator over TCP on 127.0.0.1 (and once over a pseudo-terminal).
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EventLogDevice.h"
#include "FastModem.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "FrameTest.h"
#include "JobTestSupport.h"
#include "LineFrontEnd.h"
#include "ProgressDialogs.h"
#include "RecordingModemPeer.h"
#include "ScopedLogFolder.h"
#include "base/FileHelpers.h"
#include "jobs/DeviceJobs.h"
#include "ui/LoadEventLogDlg.h"
#include "ui/NumberDlg.h"
#include "ui/PocessSoftLoadDlg.h"

namespace {

using uitest::CloseWhenFinished;
using uitest::Find;
using uitest::kJobLimitMs;
using uitest::ProgressRows;

// The answer time of a device that a test cancels the wait for: only the cancel ends it within
// the time a test waits.
constexpr int kSilenceMs = 4 * testsupport::kWaitLimitMs;
constexpr int kTransmitterId = 1;
constexpr int kPanelId = 2;

const std::string kOpenNet = "Открытие соединения (Соединение через канал TCP/IP) ...| - OK";
const std::string kReadTcpIp =
    "Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение параметров TCP/IP";
const std::string kWriteTcpIp =
    "Устройство: Тестовый СПИ, адрес: 0. Команда: Запись параметров TCP/IP";
const std::string kClose = "Закрытие соединения ...| - OK";

class ProgramJobsTest : public uitest::FrameTest {
protected:
    void TearDown() override {
        FrameTest::TearDown();
        simulator_.reset();
        serial_.reset();
    }

    // The simulated transmitter on TCP, and the program on a data folder whose jobs go to it:
    // transmitter 1234 (object 1, password "85207") with a control panel at address 2 (object
    // 2, the same password).
    void StartOverNet(std::shared_ptr<devsim::CDeviceEngine> engine, int answerTimeoutMs = 3000) {
        simulator_ = std::make_unique<devsim::CTcpDeviceSimulator>(std::move(engine));
        std::string error;
        ASSERT_TRUE(simulator_->Start(0, error)) << error;
        StartProgram("[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                         std::to_string(simulator_->GetPort()) + "\r\n",
                     answerTimeoutMs);
    }
    // As StartOverNet, with a device that never answers command `code` and a program that waits
    // `answerTimeoutMs` for each answer.
    void StartOverNetSilentOn(int code, int answerTimeoutMs) {
        auto engine = std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario());
        engine->SetCommandHandler(
            code, [](const devsim::SimRequest&) { return std::optional<devsim::SimAnswer>(); });
        StartOverNet(std::move(engine), answerTimeoutMs);
    }
    // The transmitter's phone number is `phoneNumber`.
    void StartProgram(const std::string& ini, int answerTimeoutMs = testsupport::kDeviceAnswerMs,
                      const std::string& phoneNumber = "") {
        WriteData("IrvakConfigurator.ini", ini);
        const auto identity = [&phoneNumber](int deviceId, int pid, int address) {
            return std::vector<std::pair<std::string, std::string>>{
                {"Name", ""},
                {"DeviceID", std::to_string(deviceId)},
                {"PID", std::to_string(pid)},
                {"Address", std::to_string(address)},
                {"Partition", "0"},
                {"DeviceFlags", "0"},
                {"PhoneNumber", pid == -1 ? phoneNumber : ""},
                {"Password", "85207"}};
        };
        WriteData(
            "devices.xml",
            devicetest::StoreText(devicetest::ListItemText(kTransmitterId, "SPI.TEST.01",
                                                           identity(jobtest::kDeviceId, -1, 0)) +
                                  devicetest::ListItemText(kPanelId, "PKP.TEST.01",
                                                           identity(-1, jobtest::kDeviceId, 2))));
        Start();
        Frame().GetDeviceHelper().SetAnswerTimeoutOverride(answerTimeoutMs);
    }
    devsim::CDeviceEngine& Engine() { return simulator_->GetEngine(); }
    CDeviceObject* Object(int id) { return Frame().GetDeviceHelper().FindObject(id); }
    CDeviceJobs Jobs() {
        return CDeviceJobs(Frame().GetDeviceHelper(), Frame().GetUserInterface());
    }

    // Runs a command list for the transmitter as the menu does (the dialog stays open at the
    // end), and returns the rows its dialog showed when the job had ended; then presses
    // "Выход". `whileRunning` acts on the dialog as soon as it is open.
    bool RunCommands(const std::vector<CommandEntry>& commands, std::vector<std::string>& rows,
                     std::function<void(CProcessCommandDlg&)> whileRunning = {}) {
        CloseWhenFinished<CProcessCommandDlg>(
            [&](CProcessCommandDlg& dialog) { rows = ProgressRows(dialog); },
            std::move(whileRunning));
        return Jobs().ExecuteCommands(Object(kTransmitterId), commands, false, false);
    }

    // The requests of command `code` that the device has received.
    size_t Received(int code) {
        return static_cast<size_t>(
            std::ranges::count(Engine().GetRequests(), code, &devsim::SimRequest::code));
    }

    // Presses "Отмена" once the device has more than `before` requests of command `code` and
    // the dialog's last row, `row`, waits with the busy mark; `sinceCancel` starts then.
    void CancelWhileWaiting(CProcessCommandDlg& dialog, int code, size_t before,
                            const std::string& row, QElapsedTimer& sinceCancel) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Received(code) > before; }, kJobLimitMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::vector<std::string> rows = ProgressRows(dialog);
                return !rows.empty() && rows.back().starts_with(row + "|¤");
            },
            kJobLimitMs))
            << testing::PrintToString(ProgressRows(dialog));
        sinceCancel.start();
        QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
        EXPECT_TRUE(Frame().GetDeviceHelper().GetConnector().IsStopped());
    }

    // The edit of the transmitter's first page ("Оповещение": parameter 258).
    QLineEdit* ShownPageEdit() {
        auto* host = static_cast<QWidget*>(Object(kTransmitterId)->GetPageHost());
        auto* tabs = host != nullptr ? host->findChild<QTabWidget*>() : nullptr;
        return tabs != nullptr ? tabs->currentWidget()->findChild<QLineEdit*>("edit") : nullptr;
    }

    ScopedLogFolder logFolder_{temp_.Path()};
    std::unique_ptr<devsim::CTcpDeviceSimulator> simulator_;
    std::unique_ptr<devsim::CSerialDeviceSimulator> serial_;
};

// The read's answer reloads the shown page on the GUI thread while the job's dialog runs.
TEST_F(ProgramJobsTest, ReadingReloadsTheShownPageDuringTheJob) {
    StartOverNet(jobtest::MakeConfigurationEngine());
    Click(ItemOf(kTransmitterId));
    QLineEdit* period = ShownPageEdit();
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->text(), "60");

    std::vector<std::string> rows;
    EXPECT_TRUE(RunCommands({{kTransmitterId, 16, 0}}, rows));
    EXPECT_EQ(rows, (std::vector<std::string>{kOpenNet, kReadTcpIp + "| - OK", kClose}));
    EXPECT_EQ(period->text(), "30");
    EXPECT_EQ(Frame().GetDeviceHelper().GetConnector().GetDeviceId(), -1);
}

TEST_F(ProgramJobsTest, AFailedCommandShowsTheDevicesText) {
    devsim::DeviceScenario scenario = jobtest::MakeScenario();
    scenario.results[15] = 17;
    StartOverNet(std::make_shared<devsim::CDeviceEngine>(scenario));
    std::vector<std::string> rows;
    EXPECT_FALSE(RunCommands({{kTransmitterId, 15, 0}}, rows));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        kOpenNet, kWriteTcpIp + "| - ОШИБКА: Команда не поддерживается", kClose}));
}

// The type check right after the connection opened gets no answer: the opening keeps its
// " - OK", and the failure shows on a row of its own before the check's row.
TEST_F(ProgramJobsTest, AFailedTypeCheckLeavesTheOpenedConnectionsResult) {
    StartOverNetSilentOn(14, testsupport::kDeviceAnswerMs);
    std::vector<std::string> rows;
    EXPECT_FALSE(RunCommands({{kTransmitterId, 16, 0}}, rows));
    ASSERT_EQ(rows.size(), 4u) << testing::PrintToString(rows);
    EXPECT_EQ(rows[0], kOpenNet);
    EXPECT_EQ(rows[1], " - ОШИБКА: Нет ответа на запрос| - ОШИБКА: Нет ответа на запрос");
    EXPECT_TRUE(rows[2].starts_with("Проверка типа, устройство: ")) << rows[2];
    EXPECT_TRUE(rows[2].ends_with("| - ОШИБКА: Не удалось передать запрос")) << rows[2];
    EXPECT_EQ(rows[3], kClose);
}

// "Отмена" while the device keeps silent: the wait for the answer returns at once, not after
// its minutes, the commands after it are not sent, and the dialog ends with "Выход".
TEST_F(ProgramJobsTest, CancelDuringASlowCommand) {
    StartOverNetSilentOn(16, kSilenceMs);
    QElapsedTimer sinceCancel;
    std::vector<std::string> rows;
    EXPECT_FALSE(RunCommands({{kTransmitterId, 16, 0}, {kTransmitterId, 15, 0}}, rows,
                             [&](CProcessCommandDlg& dialog) {
                                 CancelWhileWaiting(dialog, 16, 0, kReadTcpIp, sinceCancel);
                             }));
    EXPECT_LT(sinceCancel.elapsed(), testsupport::kWaitLimitMs);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], kOpenNet);
    EXPECT_EQ(rows[1], kReadTcpIp + "| - ОШИБКА: Нет ответа на запрос");
    for (const devsim::SimRequest& request : Engine().GetRequests()) {
        EXPECT_NE(request.code, 15) << "a command after the stop was sent";
    }
}

// With close-when-done a job without failures closes its dialog by itself.
TEST_F(ProgramJobsTest, CloseWhenDoneEndsTheDialogByItself) {
    StartOverNet(jobtest::MakeConfigurationEngine());
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<CProcessCommandDlg*>(QApplication::activeModalWidget())) {
            opened = true;
            if (dialog->IsFinished()) {
                ADD_FAILURE() << "the dialog waits for the user";
                QTest::mouseClick(dialog->GetButton(), Qt::LeftButton);
            }
        }
    });
    watch.start(1);
    EXPECT_TRUE(
        Jobs().ExecuteCommands(Object(kTransmitterId), {{kTransmitterId, 16, 0}}, true, false));
    watch.stop();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// What "Загрузка событий" is given: the bank one down the list when `secondBank`, the file and
// the count typed, then Enter.
void FillEventLogDialog(const std::string& path, const QString& count, bool secondBank) {
    uitest::WhenDialogOpens<CLoadEventLogDlg>([=](CLoadEventLogDlg& dialog) {
        if (secondBank) {
            uitest::Press(Find<QComboBox>(&dialog, "id1023"), Qt::Key_Down);
        }
        QLineEdit* file = Find<QLineEdit>(&dialog, "id1016");
        file->selectAll();
        uitest::TypeText(file, QString::fromStdString(path));
        EXPECT_EQ(file->text().toStdString(), path);
        QLineEdit* countEdit = Find<QLineEdit>(&dialog, "id1017");
        countEdit->selectAll();
        uitest::TypeText(countEdit, count);
        uitest::Press(countEdit, Qt::Key_Return);
    });
}

// The data of every command 63 (open the event log) that the device received.
std::vector<std::vector<uint8_t>> EventLogOpens(devsim::CDeviceEngine& engine) {
    std::vector<std::vector<uint8_t>> opens;
    for (const devsim::SimRequest& request : engine.GetRequests()) {
        if (request.code == 63) {
            opens.push_back(request.data);
        }
    }
    return opens;
}

TEST_F(ProgramJobsTest, EventLogIntoTheFileChosen) {
    namespace ev = devsim::events;
    devsim::CEventLogDevice log;
    const uint32_t time = ev::PackTime(2013, 4, 21, 5, 42, 7);
    log.SetBank(1, {ev::OwnEvent(time, 1026, 1, {0x05}), ev::TextEvent(time, "ok")});
    log.SetBank(0, {ev::TextEvent(time, "no")});
    StartOverNet(std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario()));
    log.Install(Engine());
    const std::string path = temp_.File("журнал.log");

    FillEventLogDialog(path, "5", true);
    std::vector<std::string> rows;
    CloseWhenFinished<CProcessCommandDlg>(
        [&](CProcessCommandDlg& dialog) { rows = ProgressRows(dialog); });
    EXPECT_TRUE(Jobs().DownloadEventLog(Object(kTransmitterId), false));
    ASSERT_GE(rows.size(), 3u) << testing::PrintToString(rows);
    EXPECT_EQ(rows.front(), kOpenNet) << testing::PrintToString(rows);
    EXPECT_EQ(rows[rows.size() - 2], "Загрузка журнала событий закончена. Загружено 2 событий|");
    EXPECT_EQ(rows.back(), kClose);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text,
              "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 5\r\n"
              "[0002] 21.04.2013 05:42:07 - ok\r\n");
    // The log was opened once: at most 5 events of bank 1.
    EXPECT_EQ(EventLogOpens(Engine()), (std::vector<std::vector<uint8_t>>{{5, 0, 1}}));
}

// A negative count typed into the dialog reaches the device unchanged, as the low 16 bits of the
// open command's count.
TEST_F(ProgramJobsTest, ANegativeEventCountIsPassedOnUnchanged) {
    devsim::CEventLogDevice log;
    StartOverNet(std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario()));
    log.Install(Engine());
    FillEventLogDialog(temp_.File("events.log"), "-1", false);
    CloseWhenFinished<CProcessCommandDlg>([](CProcessCommandDlg&) {});
    EXPECT_TRUE(Jobs().DownloadEventLog(Object(kTransmitterId), false));
    EXPECT_EQ(EventLogOpens(Engine()), (std::vector<std::vector<uint8_t>>{{0xFF, 0xFF, 0}}));
}

// An earlier log in the file typed into "Файл" stays byte for byte when the device does not open
// its log, whether its answer never comes or "Отмена" ends the wait; once the log is open, the
// file holds the new lines only.
TEST_F(ProgramJobsTest, AnEarlierEventLogFileStaysUntilTheLogIsOpen) {
    using namespace std::string_literals;
    namespace ev = devsim::events;
    // Longer than the new lines, with a zero byte and no line end at its close, so that a file
    // kept, emptied or written over differs.
    const std::string earlier =
        "[0001] 01.02.2019 10:20:30 - Тревога, Шлейф: 3\r\n"
        "[0002] 01.02.2019 10:21:00 - Восстановление после тревоги, Шлейф: 3\r\n"
        "\0\xFF not a line"s;
    const std::string openLog = "Команда: Чтение адреса события с указанной глубиной";
    const std::vector<std::string> notOpened = {kOpenNet,
                                                openLog + "| - ОШИБКА: Нет ответа на запрос",
                                                "Невозможно открыть журнал событий|", kClose};
    const struct {
        const char* name;
        bool answered;                  // the device answers command 63 (else it keeps silent)
        int answerMs;                   // how long the program waits for each answer
        bool cancel;                    // "Отмена" once the device has command 63
        std::vector<std::string> rows;  // empty: the rows of a download that went through
        std::string file;
    } cases[] = {
        {"63 unanswered", false, testsupport::kDeviceAnswerMs, false, notOpened, earlier},
        {"cancelled while 63 waits", false, kSilenceMs, true, notOpened, earlier},
        {"downloaded",
         true,
         testsupport::kDeviceAnswerMs,
         false,
         {},
         "[0001] 21.04.2013 05:42:07 - Норма 220В, Данные: 5\r\n"},
    };
    devsim::CEventLogDevice log;
    log.SetBank(0, {ev::OwnEvent(ev::PackTime(2013, 4, 21, 5, 42, 7), 1026, 1, {0x05})});
    StartOverNet(std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario()));
    const std::string path = temp_.File("журнал.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Install(Engine());
        if (!c.answered) {
            Engine().SetCommandHandler(
                63, [](const devsim::SimRequest&) { return std::optional<devsim::SimAnswer>(); });
        }
        const size_t opensBefore = Received(63);
        Frame().GetDeviceHelper().SetAnswerTimeoutOverride(c.answerMs);
        temp_.Write("журнал.log", earlier);
        ASSERT_EQ(temp_.Read("журнал.log"), earlier);

        FillEventLogDialog(path, "5", false);
        QElapsedTimer sinceCancel;
        std::vector<std::string> rows;
        CloseWhenFinished<CProcessCommandDlg>(
            [&](CProcessCommandDlg& dialog) { rows = ProgressRows(dialog); },
            [&](CProcessCommandDlg& dialog) {
                if (c.cancel) {
                    CancelWhileWaiting(dialog, 63, opensBefore, openLog, sinceCancel);
                }
            });
        // A failure shown makes the job's result false.
        EXPECT_EQ(Jobs().DownloadEventLog(Object(kTransmitterId), false), c.answered);
        if (c.cancel) {
            EXPECT_TRUE(sinceCancel.isValid());
            EXPECT_LT(sinceCancel.elapsed(), testsupport::kWaitLimitMs);
        }
        if (c.rows.empty()) {
            ASSERT_GE(rows.size(), 3u) << testing::PrintToString(rows);
            EXPECT_EQ(rows[rows.size() - 2],
                      "Загрузка журнала событий закончена. Загружено 1 событий|");
        } else {
            EXPECT_EQ(rows, c.rows);
        }
        EXPECT_GT(Received(63), opensBefore);
        EXPECT_EQ(temp_.Read("журнал.log"), c.file);
    }
}

// Firmware uploads to the control panel: its serial number is asked first and addresses the
// upload; the device takes each block after a while, so that the dialog shows the blocks go by.
class ProgramFirmwareTest : public ProgramJobsTest {
protected:
    static constexpr int kBlockSize = 1024;
    static constexpr int kBodyBlocks = 8;

    void SetUp() override {
        ProgramJobsTest::SetUp();
        StartOverNet(std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario()));
        receiver_.Install(Engine());
        devsim::FaultRule late;
        late.fault = devsim::Fault::kLate;
        late.kind = 10;
        late.count = -1;
        late.value = 120;
        Engine().AddFault(late);
        devsim::FirmwareImageSpec spec;
        spec.body = body_;
        path_ = temp_.File("прошивка.sbin");
        ASSERT_TRUE(devsim::WriteFirmwareFile(path_, spec));
    }

    // Answers the serial-number dialog with `typed`.
    static void AnswerSerialNumber(const QString& typed) {
        uitest::WhenDialogOpens<CNumberDlg>([typed](CNumberDlg& dialog) {
            QLineEdit* number = Find<QLineEdit>(&dialog, "id1027");
            uitest::TypeText(number, typed);
            uitest::Press(number, Qt::Key_Return);
        });
    }

    // What edit 1017 showed, sampled while the job ran.
    static void SampleBlocks(CPocessSoftLoadDlg& dialog, std::vector<QString>& shown,
                             const std::function<bool(const QString&)>& until) {
        QLineEdit* blocks = Find<QLineEdit>(&dialog, "id1017");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (shown.empty() || shown.back() != blocks->text()) {
                    shown.push_back(blocks->text());
                }
                return dialog.IsFinished() || until(blocks->text());
            },
            kJobLimitMs));
    }

    const std::vector<uint8_t> body_ = devsim::MakeFirmwareBody(kBlockSize * kBodyBlocks);
    devsim::CFirmwareReceiver receiver_;
    std::string path_;
};

TEST_F(ProgramFirmwareTest, UploadShowsTheBlocksAndWarnsAtTheEnd) {
    AnswerSerialNumber("12x34");
    std::vector<QString> shown;
    QString file;
    QString last;
    CloseWhenFinished<CPocessSoftLoadDlg>(
        [&](CPocessSoftLoadDlg& dialog) {
            file = Find<QLineEdit>(&dialog, "id1016")->text();
            last = Find<QLineEdit>(&dialog, "id1020")->text();
            shown.push_back(Find<QLineEdit>(&dialog, "id1017")->text());
        },
        [&](CPocessSoftLoadDlg& dialog) {
            SampleBlocks(dialog, shown, [](const QString&) { return false; });
        });
    EXPECT_TRUE(Jobs().UploadFirmware(Object(kPanelId), path_, false));

    EXPECT_EQ(receiver_.GetBody(), body_);
    // The serial number typed (digits only) addressed the upload.
    for (const devsim::SimRequest& request : Engine().GetRequests()) {
        EXPECT_EQ(request.deviceId, 1234u);
    }
    EXPECT_EQ(file.toStdString(), path_);
    EXPECT_EQ(last, " - OK");
    // The blocks went by one after the other, each with its estimate; the last shows no time
    // left.
    const QRegularExpression line("^(\\d+) / (\\d+), осталось (\\d\\d) мин\\. (\\d\\d) сек\\.$");
    int previous = 0;
    int total = 0;
    for (const QString& text : shown) {
        if (text.isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_GE(match.captured(1).toInt(), previous);
        previous = match.captured(1).toInt();
        total = match.captured(2).toInt();
    }
    EXPECT_GT(total, 1);
    EXPECT_GE(shown.size(), 3u) << "blocks shown as they went";
    EXPECT_EQ(shown.back(), QString("%1 / %1, осталось 00 мин. 00 сек.").arg(total));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Загрузка завершена");
    EXPECT_EQ(Boxes()[0].text, "ВНИМАНИЕ!\r\nИдет инициализация прибора.\r\nПодождите 60 секунд.");
}

TEST_F(ProgramFirmwareTest, CancelledMidwayEndsWithoutTheWarning) {
    AnswerSerialNumber("1234");
    CloseWhenFinished<CPocessSoftLoadDlg>([](CPocessSoftLoadDlg&) {},
                                          [](CPocessSoftLoadDlg& dialog) {
                                              std::vector<QString> shown;
                                              SampleBlocks(dialog, shown, [](const QString& text) {
                                                  return text.startsWith("3 / ");
                                              });
                                              QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
                                          });
    EXPECT_TRUE(Jobs().UploadFirmware(Object(kPanelId), path_, false));
    EXPECT_LT(receiver_.GetBody().size(), body_.size());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProgramFirmwareTest, SerialNumberCancelledStartsNothing) {
    uitest::WhenDialogOpens<CNumberDlg>([](CNumberDlg& dialog) { dialog.reject(); });
    EXPECT_TRUE(Jobs().UploadFirmware(Object(kPanelId), path_, false));
    EXPECT_TRUE(Engine().GetRequests().empty());
}

// The same program over the serial adapter: the simulator behind a pseudo-terminal.
TEST_F(ProgramJobsTest, CommandsOverThePseudoTerminal) {
    serial_ = std::make_unique<devsim::CSerialDeviceSimulator>(jobtest::MakeConfigurationEngine());
    std::string error;
    ASSERT_TRUE(serial_->Start(error)) << error;
    StartProgram("[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=" + serial_->GetPath() +
                 "\r\nSpeed=115200\r\n");
    std::vector<std::string> rows;
    EXPECT_TRUE(RunCommands({{kTransmitterId, 16, 0}}, rows));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Открытие соединения (Соединение через адаптер) ...| - OK",
                                        kReadTcpIp + "| - OK", kClose}));
}

// The serial adapter's line goes away while the device keeps silent on a command: the job ends
// at once with the reason, not after the answer's time-out, and closes without the line.
TEST_F(ProgramJobsTest, ALineThatGoesAwayEndsTheJobWithTheReason) {
    auto engine = std::make_shared<devsim::CDeviceEngine>(jobtest::MakeScenario());
    engine->SetCommandHandler(
        16, [](const devsim::SimRequest&) { return std::optional<devsim::SimAnswer>(); });
    serial_ = std::make_unique<devsim::CSerialDeviceSimulator>(engine);
    std::string error;
    ASSERT_TRUE(serial_->Start(error)) << error;
    const std::string path = serial_->GetPath();
    StartProgram(
        "[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=" + path + "\r\nSpeed=115200\r\n",
        kSilenceMs);
    std::vector<std::string> rows;
    EXPECT_FALSE(RunCommands({{kTransmitterId, 16, 0}}, rows, [&](CProcessCommandDlg&) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::ranges::count(engine->GetRequests(), 16, &devsim::SimRequest::code) > 0;
            },
            kJobLimitMs));
        serial_->Stop();  // the adapter is pulled out
    }));
    EXPECT_EQ(rows,
              (std::vector<std::string>{
                  "Открытие соединения (Соединение через адаптер) ...| - OK",
                  kReadTcpIp + "| - ОШИБКА: Связь с прибором потеряна: порт " + path + " отключён",
                  kClose}));
}

// "Отмена" while the modem channel waits for the modem's answer to its set-up string: the job
// ends, and nothing more reaches the line: neither the init string nor a dial.
TEST_F(ProgramJobsTest, CancelDuringTheModemSetUpDialsNothing) {
    CRecordingModemPeer peer({});  // a modem that keeps silent
    StartProgram("[Main]\r\nChannel=Channel.Modem\r\n[Channel.Modem]\r\nPort=" + peer.Path() +
                     "\r\nSpeed=9600\r\nInit=AT+CBST=71,0,1\r\n",
                 kSilenceMs, "5551234");
    CPortConnectorDevice& channel = Frame().GetDeviceHelper().GetModemChannel();
    channel.SetModem(MakeFastModem());
    ChannelTimings timings;
    timings.modemAnswerMs = kSilenceMs;  // only the cancel ends the wait in time
    channel.SetTimings(timings);
    const std::string setUp = std::string(CPortConnectorDevice::kModemSetup) + "\r";
    std::vector<std::string> rows;
    EXPECT_FALSE(RunCommands({{kTransmitterId, 16, 0}}, rows, [&](CProcessCommandDlg& dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Received() == setUp; }, kJobLimitMs));
        QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(rows, std::vector<std::string>{"Открытие соединения (Соединение через канал DATA) "
                                             "...| - ОШИБКА: Невозможно установить соединение"});
    EXPECT_EQ(testing::PrintToString(peer.ReceivedBeforeMark()), testing::PrintToString(setUp));
}

}  // namespace
