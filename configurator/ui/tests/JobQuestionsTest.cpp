// What a job asks before it starts, through the program's user interface: the serial number of a
// control panel's firmware upload and the parameters of an event-log download, answered as a
// user would.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "UiTest.h"
#include "base/FileHelpers.h"
#include "ui/LoadEventLogDlg.h"
#include "ui/NumberDlg.h"
#include "ui/QtUserInterface.h"

namespace {

using uitest::Find;
using uitest::Press;
using uitest::TypeText;

// Each test registers its dialog handler with WhenDialogOpens before calling the ui_ method,
// because that call only returns after the dialog has been answered; the handler plays the user,
// and the checks after the call look at what the question returned.
class JobQuestionsTest : public uitest::UiTest {
protected:
    // Replaces the text of an edit by typing, as a user does.
    static void Retype(QLineEdit* edit, const QString& text) {
        // ASSERT_NE in a void helper only leaves the helper, so a missing edit fails the test but
        // the caller goes on.
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Clearing by select-all and Delete goes through key events like a user would, so the
        // edit's filtering sees the change the same way it sees typed text.
        edit->selectAll();
        Press(edit, Qt::Key_Delete);
        TypeText(edit, text);
    }
    // Finds the button by its caption, as the user sees it, not by object name; the first match is
    // clicked, and with no match a non-fatal failure is recorded and the test continues.
    static void PressButton(QWidget* dialog, const QString& text) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // A fresh instance per test, since gtest builds a new fixture for each TEST_F; its Ask methods
    // open the dialogs caught by the handlers.
    CQtUserInterface ui_;
};

TEST_F(JobQuestionsTest, SerialNumberTakesDigitsOnly) {
    uitest::WhenDialogOpens<CNumberDlg>([](CNumberDlg& dialog) {
        EXPECT_EQ(dialog.objectName(), "CNumberDlg");
        EXPECT_EQ(dialog.windowTitle(), "Серийный номер");
        QLineEdit* edit = Find<QLineEdit>(&dialog, "id1027");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "") << "the dialog opens with the number given";
        EXPECT_EQ(edit->accessibleName(), "Серийный номер");
        // The edit keeps digits only, in order: from "12abc-3 4" the letters, the minus and the
        // space are dropped, leaving "1234".
        TypeText(edit, "12abc-3 4");
        EXPECT_EQ(edit->text(), "1234");
        PressButton(&dialog, "OK");
    });
    // The string starts empty, which is why the dialog opens with an empty edit; on OK the call
    // returns true and writes the edit's text back into it.
    std::string number;
    EXPECT_TRUE(ui_.AskSerialNumber(number));
    EXPECT_EQ(number, "1234");
}

TEST_F(JobQuestionsTest, SerialNumberCancelled) {
    uitest::WhenDialogOpens<CNumberDlg>([](CNumberDlg& dialog) {
        QLineEdit* edit = Find<QLineEdit>(&dialog, "id1027");
        ASSERT_NE(edit, nullptr);
        // The dialog shows the value passed in ("77"); typing "5" makes it "775", which Cancel
        // must throw away.
        EXPECT_EQ(edit->text(), "77");
        TypeText(edit, "5");
        PressButton(&dialog, "Отмена");
    });
    std::string number = "77";
    // Cancel makes the call return false and leaves the string as it was, not "775".
    EXPECT_FALSE(ui_.AskSerialNumber(number));
    EXPECT_EQ(number, "77");
}

TEST_F(JobQuestionsTest, EventLogDialogOpensWithTheValuesGiven) {
    uitest::WhenDialogOpens<CLoadEventLogDlg>([](CLoadEventLogDlg& dialog) {
        EXPECT_EQ(dialog.objectName(), "CLoadEventLogDlg");
        EXPECT_EQ(dialog.windowTitle(), "Загрузка событий");
        auto* bank = Find<QComboBox>(&dialog, "id1023");
        auto* file = Find<QLineEdit>(&dialog, "id1016");
        auto* count = Find<QLineEdit>(&dialog, "id1017");
        // All three are checked together; ASSERT_TRUE returns from the handler before any of them
        // is dereferenced.
        ASSERT_TRUE(bank && file && count);
        EXPECT_EQ(bank->count(), 2);
        EXPECT_EQ(bank->itemText(0), "Рабочие записи");
        EXPECT_EQ(bank->itemText(1), "Сервисные записи");
        EXPECT_EQ(bank->currentIndex(), 0) << "the first bank is chosen";
        EXPECT_EQ(file->text(), "event.log");
        EXPECT_EQ(count->text(), "10");
        // Each label names its control.
        for (QWidget* control : std::initializer_list<QWidget*>{bank, file, count}) {
            bool labelled = false;
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                labelled = labelled || label->buddy() == control;
            }
            EXPECT_TRUE(labelled) << control->objectName().toStdString();
        }
        EXPECT_EQ(count->accessibleName(), "Количество событий (макс.)");
        EXPECT_EQ(Find<QPushButton>(&dialog, "id1029")->text(), "...");
        PressButton(&dialog, "OK");
    });
    // A default-constructed EventLogParameters makes the dialog show "event.log", a count of 10
    // and the first bank, and OK hands the same values back.
    EventLogParameters parameters;
    EXPECT_TRUE(ui_.AskEventLogParameters(parameters));
    EXPECT_EQ(parameters.fileName, "event.log");
    EXPECT_EQ(parameters.maxCount, 10);
    EXPECT_EQ(parameters.bank, 0);
}

TEST_F(JobQuestionsTest, EventLogValuesTypedAndChosen) {
    uitest::WhenDialogOpens<CLoadEventLogDlg>([this](CLoadEventLogDlg& dialog) {
        // The arrow key chooses in the closed list (Enter would confirm the dialog).
        Press(Find<QComboBox>(&dialog, "id1023"), Qt::Key_Down);
        Retype(Find<QLineEdit>(&dialog, "id1016"), "/tmp/журнал.log");
        QLineEdit* count = Find<QLineEdit>(&dialog, "id1017");
        // The minus comes after a digit, so it is dropped along with the "x": "2x5-0" becomes
        // "250".
        Retype(count, "2x5-0");
        EXPECT_EQ(count->text(), "250");
        // The dialog must still be open here so that the Return below, sent to the count edit, is
        // what closes it through the default button.
        ASSERT_TRUE(dialog.isVisible());
        Press(count, Qt::Key_Return);
    });
    EventLogParameters parameters;
    EXPECT_TRUE(ui_.AskEventLogParameters(parameters));
    EXPECT_EQ(parameters.fileName, "/tmp/журнал.log");
    EXPECT_EQ(parameters.maxCount, 250);
    EXPECT_EQ(parameters.bank, 1);
    // 250 is below the limit, so accepting asks nothing.
    EXPECT_TRUE(Boxes().empty());
}

// A count above 65535 asks to be limited: No keeps the dialog open, Yes goes on with 65535
// shown. Counts up to the limit, 0 and negative counts (one leading minus) pass unchanged.
TEST_F(JobQuestionsTest, EventLogCountAboveTheLimit) {
    struct Case {
        QString typed;
        // What the edit keeps of the typed text: only one leading minus survives, so "--1-"
        // becomes "-1"; a lone "-" stays as typed and passes as 0. "99999999999" is kept whole
        // even though it does not fit in an int, and it is still capped at 65535.
        QString given;  // as the edit takes it
        int passed;
        bool asked;
    };
    const Case cases[] = {
        {"70000", "70000", 65535, true},  {"99999999999", "99999999999", 65535, true},
        {"65535", "65535", 65535, false}, {"0", "0", 0, false},
        {"-1", "-1", -1, false},          {"-5", "-5", -5, false},
        {"--1-", "-1", -1, false},        {"-", "-", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // All cases share one fixture, so the recorded message boxes are cleared before each case.
        ClearBoxes();
        uitest::WhenDialogOpens<CLoadEventLogDlg>([&](CLoadEventLogDlg& dialog) {
            QLineEdit* count = Find<QLineEdit>(&dialog, "id1017");
            Retype(count, c.typed);
            EXPECT_EQ(count->text(), c.given);
            // The first OK is answered No, which must leave both the dialog and the typed count as
            // they were.
            AnswerYes(false);
            PressButton(&dialog, "OK");
            if (c.asked) {
                EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
                EXPECT_EQ(count->text(), c.given);
                // The second OK is answered Yes, which writes 65535 into the edit and closes the
                // dialog.
                AnswerYes(true);
                PressButton(&dialog, "OK");
                EXPECT_EQ(count->text(), "65535");
            }
        });
        EventLogParameters parameters;
        EXPECT_TRUE(ui_.AskEventLogParameters(parameters));
        EXPECT_EQ(parameters.maxCount, c.passed);
        if (c.asked) {
            // Two boxes are expected because OK was pressed twice, once answered No and once Yes;
            // both carry the same caption, text and buttons.
            ASSERT_EQ(Boxes().size(), 2u);
            for (const MessageBoxRequest& box : Boxes()) {
                EXPECT_EQ(box.caption, "Внимание");
                EXPECT_EQ(box.text,
                          "Количество событий при загрузке не может быть больше 65535.\r\n"
                          "Ограничить количество до 65535 и продолжить?");
                EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
            }
        } else {
            EXPECT_TRUE(Boxes().empty());
        }
    }
}

TEST_F(JobQuestionsTest, EventLogCancelled) {
    uitest::WhenDialogOpens<CLoadEventLogDlg>([this](CLoadEventLogDlg& dialog) {
        Retype(Find<QLineEdit>(&dialog, "id1017"), "5");
        PressButton(&dialog, "Отмена");
    });
    EventLogParameters parameters;
    EXPECT_FALSE(ui_.AskEventLogParameters(parameters));
    // Cancel leaves the parameters untouched, so maxCount keeps its default of 10 even though "5"
    // was typed.
    EXPECT_EQ(parameters.maxCount, 10);
}

// "..." asks for the output file with a save dialog; its choice lands in the file edit.
TEST_F(JobQuestionsTest, EventLogFileChosenInASaveDialog) {
    // A real folder gives the save dialog an existing directory to select a file in.
    testsupport::TempFolder temp;
    // The chosen name has no suffix; the dialog's default suffix "log" is added on accept, so the
    // edit receives chosen + ".log".
    const QString chosen = QString::fromStdString(JoinPath(temp.Path(), "events"));
    uitest::WhenDialogOpens<CLoadEventLogDlg>([&](CLoadEventLogDlg& dialog) {
        // The file dialog handler is registered inside the outer handler, before the click,
        // because the click opens the file dialog and waits for it.
        uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
            EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(files.nameFilters(),
                      (QStringList{"Файлы с событиями(*.log)", "All Files(*.*)"}));
            EXPECT_EQ(files.defaultSuffix(), "log");
            // Overwrite confirmation stays on for an existing file.
            EXPECT_FALSE(files.testOption(QFileDialog::DontConfirmOverwrite));
            files.selectFile(chosen);
            // Calls the dialog's accept slot directly, as its save button would.
            QMetaObject::invokeMethod(&files, "accept");
        });
        QTest::mouseClick(Find<QPushButton>(&dialog, "id1029"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(&dialog, "id1016")->text(), chosen + ".log");
        PressButton(&dialog, "OK");
    });
    EventLogParameters parameters;
    EXPECT_TRUE(ui_.AskEventLogParameters(parameters));
    EXPECT_EQ(QString::fromStdString(parameters.fileName), chosen + ".log");
}

}  // namespace
