// The progress dialogs of a connection job against a scripted connector: the test posts the
// job's messages, moves the firmware counters and ends the job, and drives the dialogs' polls
// itself (their 100 ms timer stopped), so that no test waits for real time.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ProgressDialogs.h"
#include "ScopedLogFolder.h"
#include "UiTest.h"
#include "jobs/JobProgress.h"
#include "protocol/Connector.h"
#include "ui/PocessSoftLoadDlg.h"
#include "ui/ProcessCommandDlg.h"

namespace {

using uitest::Find;

constexpr int kRunningDeviceId = 1234;

class JobProgressDlgTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NewJob();
    }

    // A fresh connector whose job runs (the dialogs of the job before must be gone).
    void NewJob() {
        progress_.reset();
        connector_ = std::make_unique<CConnector>();
        connector_->SetDeviceId(kRunningDeviceId);
        progress_ = std::make_unique<CJobProgress>(*connector_);
    }

    // The dialog as the program opens it, its poll left to the test.
    template <class Dialog, class... Args>
    std::unique_ptr<Dialog> Open(Args&&... args) {
        auto dialog = std::make_unique<Dialog>(*progress_, std::forward<Args>(args)...);
        EXPECT_TRUE(dialog->GetPollTimer()->isActive());
        EXPECT_EQ(dialog->GetPollTimer()->interval(), 100);
        dialog->GetPollTimer()->stop();
        dialog->show();
        return dialog;
    }

    void Progress(const std::string& text, int code = -1) { connector_->PostProgress(text, code); }
    void Result(const std::string& text, bool failed, int code = -1) {
        connector_->PostResult(text, code, failed);
    }
    void EndJob() { connector_->SetDeviceId(-1); }

    testsupport::TempFolder temp_;
    ScopedLogFolder logFolder_{temp_.Path()};
    std::unique_ptr<CConnector> connector_;
    std::unique_ptr<CJobProgress> progress_;
};

TEST_F(JobProgressDlgTest, CommandDialogLayout) {
    auto dialog = Open<CProcessCommandDlg>(false);
    EXPECT_EQ(dialog->objectName(), "CProcessCommandDlg");
    EXPECT_EQ(dialog->windowTitle(), "Выполнение команд");
    QTreeWidget* list = Find<QTreeWidget>(dialog.get(), "id1005");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "Процесс выполнения");
    EXPECT_EQ(list->headerItem()->text(1), "Результат");
    EXPECT_EQ(list->columnWidth(0), 400);
    EXPECT_EQ(list->columnWidth(1), 200);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Find<QPushButton>(dialog.get(), "id2")->text(), "Отмена");
    // The list follows the dialog's size; the size it opened with is the smallest.
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    const QSize listSize = list->size();
    dialog->resize(dialog->width() + 100, dialog->height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(list->size(), listSize + QSize(100, 60));
}

TEST_F(JobProgressDlgTest, ColumnsGrowWithTheDialogAndEachTextIsItsCellsToolTip) {
    auto dialog = Open<CProcessCommandDlg>(false);
    QTreeWidget* list = dialog->GetList();
    const QString command =
        "Устройство: СПИ, адрес: 0. Команда: Запись параметров оповещения по каналам связи "
        "основной и резервной сети";
    const QString failure =
        " - ОШИБКА: Устройство не ответило на запрос в течение времени ожидания ответа";
    Progress(command.toStdString(), 15);
    Result("Устройство не ответило на запрос в течение времени ожидания ответа", true, 15);
    dialog->Tick();
    QTreeWidgetItem* row = list->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    // The whole texts, though the opening columns cut them.
    EXPECT_EQ(row->toolTip(0), command);
    EXPECT_EQ(row->toolTip(1), failure);
    const QFontMetrics metrics(list->font());
    EXPECT_GT(metrics.horizontalAdvance(command), list->columnWidth(0));

    // Widened, the columns take the width the list gains, two thirds and one third.
    const int viewport = list->viewport()->width();
    dialog->resize(dialog->width() + 600, dialog->height());
    QApplication::processEvents();
    const int gained = list->viewport()->width() - viewport;
    ASSERT_EQ(gained, 600);
    EXPECT_EQ(list->columnWidth(0), 400 + 400);
    EXPECT_EQ(list->columnWidth(1), 200 + 200);
    EXPECT_GE(list->columnWidth(0), metrics.horizontalAdvance(command));
    // Back to the opening size, back to the opening widths.
    dialog->resize(dialog->minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), 400);
    EXPECT_EQ(list->columnWidth(1), 200);
}

TEST_F(JobProgressDlgTest, EachProgressLineOpensARowAndItsResultFollows) {
    auto dialog = Open<CProcessCommandDlg>(false);
    // A result before any line opens a row of its own, in both columns.
    Result(" - OK", false);
    dialog->Tick();
    Progress("Открытие соединения ...");
    Result(" - OK", false);
    Progress("Команда: Чтение");
    Progress("Команда: Запись");
    Result("Команда не поддерживается", true, 15);
    Progress("Закрытие соединения ...");
    dialog->Tick();
    EXPECT_EQ(uitest::ProgressRows(*dialog),
              (std::vector<std::string>{
                  " - OK| - OK",
                  "Открытие соединения ...| - OK",
                  "Команда: Чтение|",
                  "Команда: Запись| - ОШИБКА: Команда не поддерживается",
                  "Закрытие соединения ...|",
              }));
    EXPECT_TRUE(progress_->IsFailureShown());
    // The row written last is in view.
    QTreeWidget* list = dialog->GetList();
    EXPECT_TRUE(list->viewport()->rect().intersects(
        list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1))));
}

// A failure right after a step that succeeded (the type check after the connection opened)
// opens a row of its own, in both columns: the step keeps its " - OK".
TEST_F(JobProgressDlgTest, EachStepKeepsItsOwnResult) {
    auto dialog = Open<CProcessCommandDlg>(false);
    Progress("Открытие соединения (Соединение через канал TCP/IP) ...");
    Result(" - OK", false);
    dialog->Tick();
    Result("Нет ответа на запрос", true);
    Progress("Проверка типа, устройство: СПИ, адрес: 0");
    Result("Не удалось передать запрос", true);
    Progress("Закрытие соединения ...");
    Result(" - OK", false);
    Result(" - OK", false);
    dialog->Tick();
    EXPECT_EQ(uitest::ProgressRows(*dialog),
              (std::vector<std::string>{
                  "Открытие соединения (Соединение через канал TCP/IP) ...| - OK",
                  " - ОШИБКА: Нет ответа на запрос| - ОШИБКА: Нет ответа на запрос",
                  "Проверка типа, устройство: СПИ, адрес: 0| - ОШИБКА: Не удалось передать запрос",
                  "Закрытие соединения ...| - OK",
                  " - OK| - OK",
              }));
    // A row with its result is not marked as waiting.
    dialog->Tick();
    EXPECT_EQ(uitest::ProgressRows(*dialog).back(), " - OK| - OK");
}

// A device far faster than the dialog: each poll shows a bounded number of messages, the list
// keeps its bound, every failure row stays, in order, and the job's last lines are shown before
// the dialog takes the job as ended.
TEST_F(JobProgressDlgTest, AFloodCostsBoundedWorkPerPollAndKeepsEveryFailure) {
    auto dialog = Open<CProcessCommandDlg>(false);
    QTreeWidget* list = dialog->GetList();
    constexpr int kRounds = 120;
    constexpr int kRowsPerRound = 300;  // two messages a row: three times what a poll takes
    static_assert(kRowsPerRound > static_cast<int>(CProcessCommandDlg::kMaxMessagesPerTick));
    static_assert(kRounds * static_cast<int>(CProcessCommandDlg::kMaxMessagesPerTick) / 2 >
                  CProcessCommandDlg::kMaxRows);
    std::vector<std::string> failures;
    int page = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int n = 0; n < kRowsPerRound; ++n, ++page) {
            const std::string line = "Команда: Чтение событий " + std::to_string(page);
            Progress(line, 64);
            if (page % 1500 == 7) {
                const std::string failure = "Ошибка " + std::to_string(page);
                Result(failure, true, 64);
                failures.push_back(line + "| - ОШИБКА: " + failure);
            } else {
                Result(" - OK", false, 64);
            }
        }
        const int before = list->topLevelItemCount();
        dialog->Tick();
        const int after = list->topLevelItemCount();
        ASSERT_LE(after, CProcessCommandDlg::kMaxRows);
        if (after < CProcessCommandDlg::kMaxRows) {
            ASSERT_LE(after - before, static_cast<int>(CProcessCommandDlg::kMaxMessagesPerTick))
                << round;
        }
    }
    EXPECT_EQ(list->topLevelItemCount(), CProcessCommandDlg::kMaxRows);
    Progress("Загрузка журнала событий закончена. Загружено 36000 событий");
    Progress("Закрытие соединения ...");
    Result(" - OK", false);
    EndJob();
    for (int tick = 0; tick < 100 && !dialog->IsFinished(); ++tick) {
        dialog->Tick();
    }
    ASSERT_TRUE(dialog->IsFinished());
    const std::vector<std::string> rows = uitest::ProgressRows(*dialog);
    EXPECT_LE(rows.size(), static_cast<size_t>(CProcessCommandDlg::kMaxRows));
    std::vector<std::string> failuresShown;
    std::ranges::copy_if(rows, std::back_inserter(failuresShown),
                         [](const std::string& row) { return row.find("ОШИБКА") != row.npos; });
    EXPECT_EQ(failuresShown, failures);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2],
              "Загрузка журнала событий закончена. Загружено 36000 событий|");
    EXPECT_EQ(rows.back(), "Закрытие соединения ...| - OK");
    // The first row counts the rows that went; every other row is a step with its own result
    // or a line without one.
    EXPECT_TRUE(rows.front().starts_with("Удалено старых строк: ")) << rows.front();
    EXPECT_EQ(rows.front().find("ошибк"), std::string::npos) << rows.front();
    for (const std::string& row : std::vector<std::string>(rows.begin() + 1, rows.end())) {
        EXPECT_TRUE(row.starts_with("Команда: ") || row.starts_with("Загрузка ") ||
                    row.starts_with("Закрытие "))
            << row;
    }
    // The last row is in view.
    EXPECT_TRUE(list->viewport()->rect().intersects(
        list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1))));
}

// More rows than the list keeps, every message shown: the rows without a failure go first, oldest
// first; failures go, oldest first, only when nothing else is left. The first row says how many
// rows went and how many of them were failures, and counts to the bound.
TEST_F(JobProgressDlgTest, TheRowBoundKeepsEveryFailureItCanAndCountsWhatWent) {
    struct Case {
        const char* what;
        int rows;
        int failureEvery;  // 1: every row is a failure
    };
    const Case cases[] = {
        {"a failure every 50 rows", CProcessCommandDlg::kMaxRows + 2000, 50},
        {"nothing but failures", CProcessCommandDlg::kMaxRows + 500, 1},
    };
    constexpr int kRowsPerPoll = static_cast<int>(CProcessCommandDlg::kMaxMessagesPerTick) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewJob();
        auto dialog = Open<CProcessCommandDlg>(false);
        std::vector<std::string> posted;
        for (int n = 0; n < c.rows; ++n) {
            const std::string line =
                "Проверка типа, устройство: Тестовый ПКП, адрес: " + std::to_string(n);
            Progress(line);
            const bool failed = n % c.failureEvery == 0;
            Result(failed ? "Устройство не отвечает" : " - OK", failed);
            posted.push_back(line + (failed ? "| - ОШИБКА: Устройство не отвечает" : "| - OK"));
            if ((n + 1) % kRowsPerPoll == 0) {
                dialog->Tick();
            }
        }
        dialog->Tick();
        const std::vector<std::string> rows = uitest::ProgressRows(*dialog);
        ASSERT_EQ(rows.size(), static_cast<size_t>(CProcessCommandDlg::kMaxRows));
        // The rows that went: the oldest without a failure, then the oldest failures.
        const int removed = c.rows - (CProcessCommandDlg::kMaxRows - 1);
        std::vector<std::string> kept;
        int successesLeftToRemove = removed;
        int failuresRemoved = 0;
        for (const std::string& row : posted) {
            if (successesLeftToRemove > 0 && row.ends_with("| - OK")) {
                --successesLeftToRemove;
            } else {
                kept.push_back(row);
            }
        }
        for (; successesLeftToRemove > 0; --successesLeftToRemove, ++failuresRemoved) {
            kept.erase(kept.begin());
        }
        std::string count = "Удалено старых строк: " + std::to_string(removed);
        if (failuresRemoved > 0) {
            count += ", из них с ошибкой: " + std::to_string(failuresRemoved);
        }
        EXPECT_EQ(rows.front(), count + "|");
        EXPECT_TRUE(std::vector<std::string>(rows.begin() + 1, rows.end()) == kept)
            << "the rows kept are not the newest with every failure";
        EXPECT_EQ(failuresRemoved > 0, c.failureEvery == 1);
    }
}

TEST_F(JobProgressDlgTest, AWaitingRowShowsAMarkThatGrowsOnceASecond) {
    auto dialog = Open<CProcessCommandDlg>(false);
    Progress("Команда: Чтение");
    dialog->Tick();  // tick 1 adds the row after marking (nothing to mark yet)
    EXPECT_EQ(uitest::ProgressRows(*dialog), std::vector<std::string>{"Команда: Чтение|"});
    // Ticks 2 to 21: (tick mod 10) + 1 marks, padded with blanks to ten characters.
    for (int tick = 2; tick <= 21; ++tick) {
        dialog->Tick();
        const int marks = tick % 10 + 1;
        const QString expected = QString(marks, u'¤') + QString(10 - marks, u' ');
        ASSERT_EQ(dialog->GetList()->topLevelItem(0)->text(1), expected) << "tick " << tick;
    }
    // The result replaces the mark at the next tick, and no later tick touches it.
    Result(" - OK", false);
    dialog->Tick();
    dialog->Tick();
    EXPECT_EQ(uitest::ProgressRows(*dialog), std::vector<std::string>{"Команда: Чтение| - OK"});
    // A row whose result is a text stays as it is; the next waiting row is marked.
    Progress("Команда: Запись");
    dialog->Tick();
    dialog->Tick();  // tick 25
    EXPECT_EQ(dialog->GetList()->topLevelItem(1)->text(1), QString(6, u'¤') + QString(4, u' '));
}

TEST_F(JobProgressDlgTest, TheEndOfTheJob) {
    struct Case {
        bool closeWhenDone;
        bool failure;
        bool closesByItself;
    };
    const Case cases[] = {
        {false, false, false},
        {false, true, false},
        {true, false, true},
        {true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "close when done " << c.closeWhenDone << ", failure " << c.failure);
        NewJob();
        auto dialog = Open<CProcessCommandDlg>(c.closeWhenDone);
        Progress("Команда: Чтение");
        dialog->Tick();
        EXPECT_EQ(dialog->GetButton()->text(), "Отмена");
        // The job's last line comes just before its end, between two polls.
        Result(c.failure ? "Нет ответа на запрос" : " - OK", c.failure);
        EndJob();
        dialog->Tick();
        EXPECT_EQ(uitest::ProgressRows(*dialog).back(),
                  c.failure ? "Команда: Чтение| - ОШИБКА: Нет ответа на запрос"
                            : "Команда: Чтение| - OK");
        EXPECT_EQ(progress_->IsFailureShown(), c.failure);
        EXPECT_FALSE(dialog->GetPollTimer()->isActive());
        if (c.closesByItself) {
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_FALSE(dialog->IsFinished());
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->IsFinished());
            EXPECT_EQ(dialog->GetButton()->text(), "Выход");
        }
        // Nothing is polled any more.
        Progress("поздняя строка");
        dialog->Tick();
        EXPECT_EQ(uitest::ProgressRows(*dialog).size(), 1u);
    }
}

// Both dialogs: "Отмена" (the button, the close box, Escape) asks the running job to stop and
// wakes its waits but keeps the dialog open until the job has ended; then it reads "Выход" and
// closes the dialog. Enter does nothing.
TEST_F(JobProgressDlgTest, CancelStopsTheJobAndExitCloses) {
    using Opener = std::function<std::unique_ptr<CJobProgressDlg>()>;
    const std::vector<std::pair<const char*, Opener>> dialogs = {
        {"commands", [this] { return Open<CProcessCommandDlg>(false); }},
        {"firmware", [this] { return Open<CPocessSoftLoadDlg>("fw.sbin"); }},
    };
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> cancels = {
        {"button",
         [](QDialog& d) { QTest::mouseClick(Find<QPushButton>(&d, "id2"), Qt::LeftButton); }},
        {"close box", [](QDialog& d) { d.close(); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [kind, open] : dialogs) {
        for (const auto& [how, cancel] : cancels) {
            SCOPED_TRACE(std::string(kind) + ", " + how);
            NewJob();
            std::unique_ptr<CJobProgressDlg> dialog = open();
            QTest::keyClick(dialog.get(), Qt::Key_Return);
            QTest::keyClick(dialog->GetButton(), Qt::Key_Enter);
            EXPECT_FALSE(connector_->IsStopped()) << "Enter";
            EXPECT_TRUE(dialog->isVisible()) << "Enter";

            cancel(*dialog);
            EXPECT_TRUE(connector_->IsStopped());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->GetButton()->text(), "Отмена");
            dialog->Tick();
            EXPECT_TRUE(dialog->isVisible()) << "the job has not ended yet";

            EndJob();
            dialog->Tick();
            EXPECT_EQ(dialog->GetButton()->text(), "Выход");
            EXPECT_TRUE(dialog->isVisible());
            cancel(*dialog);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
    }
}

TEST_F(JobProgressDlgTest, FirmwareDialogLayout) {
    auto dialog = Open<CPocessSoftLoadDlg>("/tmp/прошивка.sbin");
    EXPECT_EQ(dialog->objectName(), "CPocessSoftLoadDlg");
    EXPECT_EQ(dialog->windowTitle(), "Запись ПО");
    QLineEdit* file = Find<QLineEdit>(dialog.get(), "id1016");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), "/tmp/прошивка.sbin");
    EXPECT_EQ(file->accessibleName(), "Файл");
    EXPECT_EQ(Find<QLineEdit>(dialog.get(), "id1017")->accessibleName(), "Пакеты");
    for (const char* name : {"id1016", "id1017", "id1020"}) {
        EXPECT_TRUE(Find<QLineEdit>(dialog.get(), name)->isReadOnly()) << name;
    }
    ASSERT_NE(Find<QProgressBar>(dialog.get(), "id1019"), nullptr);
    EXPECT_EQ(Find<QPushButton>(dialog.get(), "id2")->text(), "Отмена");
}

// The counters the job reports at each poll, and the line of packets and time left shown. Ticks
// count from 0 and are tenths of a second; the estimate is
// (ticks - start tick) * (total - current - 1) / (current - start block) / 10, each step an
// integer division, where the start is the first poll with a block above 0.
TEST_F(JobProgressDlgTest, FirmwareBlocksAndTimeLeft) {
    struct Step {
        int current;
        int total;
        int polls;             // polls with these counters
        const char* expected;  // shown after them
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing before the total is known",
         {{0, 0, 1, ""}, {3, 0, 1, ""}, {0, 10, 1, "1 / 10, осталось 00 мин. 00 сек."}}},
        {"the first estimate once the block passed the first seen above 0",
         {{0, 10, 1, "1 / 10, осталось 00 мин. 00 сек."},    // tick 0
          {2, 10, 20, "3 / 10, осталось 00 мин. 00 сек."},   // ticks 1-20, start at tick 1
          {3, 10, 1, "4 / 10, осталось 00 мин. 12 сек."},    // tick 21: 20 * 6 / 1 / 10
          {3, 10, 5, "4 / 10, осталось 00 мин. 12 сек."},    // the same block: kept
          {4, 10, 1, "5 / 10, осталось 00 мин. 06 сек."}}},  // tick 27: 26 * 5 / 2 / 10
        {"integer division in order",
         {{0, 7, 1, "1 / 7, осталось 00 мин. 00 сек."},    // tick 0
          {1, 7, 7, "2 / 7, осталось 00 мин. 00 сек."},    // ticks 1-7, start at tick 1
          {3, 7, 1, "4 / 7, осталось 00 мин. 01 сек."}}},  // tick 8: 7 * 3 = 21 / 2 = 10 / 10
        {"minutes and seconds",
         {{1, 1000, 101, "2 / 1000, осталось 00 мин. 00 сек."},  // ticks 0-100, start at 0
          {3, 1000, 1, "4 / 1000, осталось 83 мин. 49 сек."}}},  // 101 * 996 / 2 / 10 = 5029
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewJob();
        auto dialog = Open<CPocessSoftLoadDlg>("fw.sbin");
        QLineEdit* blocks = Find<QLineEdit>(dialog.get(), "id1017");
        QProgressBar* bar = Find<QProgressBar>(dialog.get(), "id1019");
        ASSERT_TRUE(blocks && bar);
        for (const Step& step : c.steps) {
            connector_->SetFirmwareProgress(step.current, step.total);
            for (int n = 0; n < step.polls; ++n) {
                dialog->Tick();
            }
            EXPECT_EQ(blocks->text(), step.expected) << "block " << step.current;
            EXPECT_EQ(bar->value(), step.total > 0 ? step.current : 0);
            EXPECT_EQ(bar->maximum(), std::max(step.total, 1));
        }
    }
}

// The last line of the job in edit 1020, where a failure stays; the warning after an upload
// that neither failed nor was stopped.
TEST_F(JobProgressDlgTest, FirmwareLastLineAndTheWarningAtTheEnd) {
    struct Line {
        int kind;
        const char* text;
        bool nextPoll;  // the poll comes after this line
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool stop;
        const char* shown;
        bool warning;
    };
    const Case cases[] = {
        {"success",
         {{0, "ПАКЕТ: 1", true},
          {1, "ПО успешно записано", false},
          {0, "Закрытие соединения ...", false},
          {1, " - OK", true}},
         false,
         " - OK",
         true},
        {"a failure stays shown",
         {{0, "ПАКЕТ: 1", true},
          {2, "Нет ответа на запрос", true},
          {0, "Закрытие соединения ...", true},
          {1, " - OK", true}},
         false,
         " - ОШИБКА: Нет ответа на запрос",
         false},
        {"a failure among the lines of one poll",
         {{0, "ПАКЕТ: 1", false},
          {2, "Нет ответа на запрос", false},
          {0, "Закрытие соединения ...", false},
          {1, " - OK", true}},
         false,
         " - ОШИБКА: Нет ответа на запрос",
         false},
        {"stopped",
         {{0, "ПАКЕТ: 1", true}, {0, "Закрытие соединения ...", false}, {1, " - OK", true}},
         true,
         " - OK",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewJob();
        auto dialog = Open<CPocessSoftLoadDlg>("fw.sbin");
        QLineEdit* last = Find<QLineEdit>(dialog.get(), "id1020");
        ASSERT_NE(last, nullptr);
        if (c.stop) {
            QTest::mouseClick(dialog->GetButton(), Qt::LeftButton);
        }
        for (const Line& line : c.lines) {
            if (line.kind == ConnectorMessage::kProgress) {
                Progress(line.text);
            } else {
                Result(line.text, line.kind == ConnectorMessage::kFailure);
            }
            if (line.nextPoll) {
                dialog->Tick();
            }
        }
        EXPECT_TRUE(Boxes().empty());
        EndJob();
        dialog->Tick();
        EXPECT_EQ(last->text(), c.shown);
        EXPECT_EQ(dialog->GetButton()->text(), "Выход");
        EXPECT_EQ(progress_->IsFailureShown(), !c.warning && !c.stop);
        if (c.warning) {
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Boxes()[0].caption, "Загрузка завершена");
            EXPECT_EQ(Boxes()[0].text,
                      "ВНИМАНИЕ!\r\nИдет инициализация прибора.\r\nПодождите 60 секунд.");
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
        ClearBoxes();
    }
}

}  // namespace
