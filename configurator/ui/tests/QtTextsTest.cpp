// The texts that Qt draws itself in the program's windows are Russian whatever the locale: the
// buttons of a question, the file dialogs with their overwrite question, an edit's context menu.
// The locale here is "C"; the program's own texts stay as they are.
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <algorithm>
#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "LatinTexts.h"
#include "MenuTest.h"
#include "WaitLimit.h"
#include "protocol/Connector.h"
#include "ui/DeviceMenu.h"
#include "ui/LoadEventLogDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/QtTranslation.h"

namespace {

using uitest::Find;

constexpr int kTransmitterObject = 1;

// The texts of a box's buttons, accelerator marks aside.
QStringList ButtonTexts(const QDialogButtonBox* buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons->buttons()) {
        texts << QString(button->text()).remove('&');
    }
    return texts;
}

// The labels of a question's Yes and No, accelerator marks aside; answers No.
QStringList AnswerNo(QMessageBox& box) {
    const QStringList labels{QString(box.button(QMessageBox::Yes)->text()).remove('&'),
                             QString(box.button(QMessageBox::No)->text()).remove('&')};
    box.button(QMessageBox::No)->click();
    return labels;
}

bool HasCyrillic(const QString& text) {
    static const QRegularExpression kCyrillic("[А-яЁё]");
    return text.contains(kCyrillic);
}

// The kinds ("Тип") of the entries a file dialog lists in `folder`, once it has read `expected`
// of them.
QStringList KindsListed(QFileDialog& files, const QString& folder, qsizetype expected) {
    files.setDirectory(folder);
    auto* view = files.findChild<QTreeView*>("treeView");
    if (view == nullptr) {
        ADD_FAILURE() << "no listing";
        return {};
    }
    constexpr int kKindColumn = 2;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= expected; },
                        testsupport::kWaitLimitMs));
    QStringList kinds;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        kinds << view->model()->index(row, kKindColumn, view->rootIndex()).data().toString();
    }
    return kinds;
}

class QtTextsTest : public uitest::MenuTest {
protected:
    static void SetUpTestSuite() {
        // Before the application reads the locale.
        std::setlocale(LC_ALL, "C");
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        qunsetenv("LANGUAGE");
    }
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_NE(QLocale::system().language(), QLocale::Russian);
    }

    // Opens "Загрузка событий" as an event-log download does, runs `drive` on it and cancels it.
    void InEventLogDialog(const std::function<void(CLoadEventLogDlg&)>& drive) {
        bool driven = false;
        uitest::WhenDialogOpens<CLoadEventLogDlg>([&](CLoadEventLogDlg& dialog) {
            drive(dialog);
            driven = true;
            dialog.reject();
        });
        EventLogParameters parameters;
        EXPECT_FALSE(Frame().GetUserInterface().AskEventLogParameters(parameters));
        EXPECT_TRUE(driven);
    }
};

TEST_F(QtTextsTest, TheDeletionQuestionIsAnsweredInRussian) {
    StartWith(uitest::kSampleTree);
    SetMessageBoxAnswerer({});
    QString caption;
    QString text;
    QStringList buttons;
    QStringList labels;
    uitest::WhenDialogOpens<QMessageBox>([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        buttons = ButtonTexts(box.findChild<QDialogButtonBox*>());
        labels = AnswerNo(box);
    });
    Choose(ItemOf(kTransmitterObject), CDeviceMenu::kCmdDeleteTransmitter);
    EXPECT_EQ(caption, "Удаление");
    EXPECT_EQ(text, "Устройство будет удалено. Продолжить?");
    EXPECT_EQ(labels, (QStringList{"Да", "Нет"}));
    EXPECT_EQ(buttons.size(), 2) << "no other button";
    EXPECT_NE(Object(kTransmitterObject), nullptr) << "\"Нет\" keeps the transmitter";
}

// "..." of "Загрузка событий" and of "Загрузка ПО": every text of the file dialog is Russian but
// the filter the program itself names "All Files(*.*)", the kinds of a listed folder and file
// too; the program's own buttons keep their labels.
TEST_F(QtTextsTest, TheFileDialogsSpeakRussian) {
    StartWith(uitest::kSampleTree);
    const QString folder = QString::fromStdString(temp_.File("папки"));
    ASSERT_TRUE(QDir().mkpath(folder + "/отчёты"));
    temp_.Write("папки/журнал.log", "");  // listed only where the filter takes *.log
    struct Case {
        const char* name;
        std::function<void(std::function<void(QDialog&)>)> open;
        qsizetype listed;
    };
    const Case cases[] = {
        {"event log",
         [this](std::function<void(QDialog&)> drive) {
             InEventLogDialog([&](CLoadEventLogDlg& dialog) { drive(dialog); });
         },
         2},
        {"firmware",
         [this](std::function<void(QDialog&)> drive) {
             uitest::WhenDialogOpens<CLoadSoftDlg>([drive](CLoadSoftDlg& dialog) {
                 drive(dialog);
                 dialog.reject();
             });
             Choose(ItemOf(kTransmitterObject), CDeviceMenu::kCmdWriteFirmware);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList latin{"not looked at"};
        QString title;
        QStringList kinds;
        QStringList ownButtons;
        c.open([&](QDialog& dialog) {
            uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
                latin = uitest::LatinTextsOf(&files, {"All Files(*.*)"});
                title = files.windowTitle();
                kinds = KindsListed(files, folder, c.listed);
                files.reject();
            });
            QTest::mouseClick(Find<QPushButton>(&dialog, "id1029"), Qt::LeftButton);
            ownButtons = ButtonTexts(dialog.findChild<QDialogButtonBox*>());
        });
        EXPECT_EQ(latin, QStringList{});
        EXPECT_TRUE(HasCyrillic(title)) << title.toStdString();
        ASSERT_EQ(kinds.size(), c.listed);
        for (const QString& kind : kinds) {
            EXPECT_TRUE(HasCyrillic(kind) && !uitest::HasLatinWord(kind)) << kind.toStdString();
        }
        EXPECT_EQ(ownButtons, (QStringList{"OK", "Отмена"}));
    }
    EXPECT_TRUE(jobs_.calls.empty());
}

// Choosing a file that exists asks, in Russian, whether to replace it; "Нет" goes back to the
// file dialog.
TEST_F(QtTextsTest, ReplacingAFileIsAskedInRussian) {
    StartWith(uitest::kSampleTree);
    const QString existing = QString::fromStdString(temp_.Write("журнал.лог", ""));
    QStringList latin{"not looked at"};
    QString text;
    QStringList labels;
    bool backInFileDialog = false;
    InEventLogDialog([&](CLoadEventLogDlg& dialog) {
        uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
            uitest::WhenDialogOpens<QMessageBox>([&](QMessageBox& box) {
                latin = uitest::LatinTextsOf(&box);
                text = box.text();
                labels = AnswerNo(box);
            });
            files.selectFile(existing);
            QMetaObject::invokeMethod(&files, "accept");
            backInFileDialog = files.isVisible();
            files.reject();
        });
        QTest::mouseClick(Find<QPushButton>(&dialog, "id1029"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(&dialog, "id1016")->text(), "event.log") << "nothing chosen";
    });
    EXPECT_TRUE(text.startsWith("журнал.лог")) << text.toStdString();
    EXPECT_EQ(latin, QStringList{});
    EXPECT_EQ(labels, (QStringList{"Да", "Нет"}));
    EXPECT_TRUE(backInFileDialog) << "\"Нет\" goes back to the file dialog";
}

TEST_F(QtTextsTest, AnEditsContextMenuIsRussian) {
    StartWith(uitest::kSampleTree);
    QStringList latin{"not looked at"};
    int items = 0;
    InEventLogDialog([&](CLoadEventLogDlg& dialog) {
        QLineEdit* file = Find<QLineEdit>(&dialog, "id1016");
        ASSERT_NE(file, nullptr);
        auto opened = std::make_shared<bool>(false);
        uitest::WhenPopupOpens(
            [&](QMenu* menu) {
                latin = uitest::LatinTextsOf(menu);
                for (const QAction* action : menu->actions()) {
                    items += action->isSeparator() ? 0 : 1;
                }
                menu->close();
            },
            opened);
        const QPoint point = file->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, point, file->mapToGlobal(point));
        QApplication::sendEvent(file, &event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return *opened; }, testsupport::kWaitLimitMs));
    });
    EXPECT_GE(items, 5) << "undo, redo, cut, copy, paste and the others";
    EXPECT_EQ(latin, QStringList{});
}

// Without the translation the program goes on and its log says why, in one line.
TEST_F(QtTextsTest, AMissingTranslationIsLoggedOnce) {
    testsupport::TempFolder logs;
    testsupport::TempFolder empty;
    CLogFile::SetFolderOverride(logs.Path());
    EXPECT_FALSE(InstallQtTranslation(QString::fromStdString(empty.Path())));
    CLogFile::SetFolderOverride({});
    const std::string log = logs.Read(CConnector::kLogName);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("qtbase_ru"), std::string::npos) << log;
    EXPECT_NE(log.find(empty.Path()), std::string::npos) << log;
    StartWith(uitest::kSampleTree);
    EXPECT_EQ(RootIds(), (std::vector<int>{1, 8}));
}

}  // namespace
