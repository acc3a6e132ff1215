// The settings dialog driven as a user drives it, checked against the ini file on disk.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "FrameTest.h"
#include "OtherProgramEdits.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "base/FileHelpers.h"
#include "devices/HeadlessUserInterface.h"
#include "ui/ConnectionSettings.h"
#include "ui/QtUserInterface.h"
#include "ui/SettingsDlg.h"
#include "widgets/PropertyGrid.h"

namespace {

using uitest::FrameTest;
using uitest::UiTest;
using CallKind = CUserInterfaceRecorder::CallKind;

// The file that config_ loads and the dialog saves inside the temporary folder; the tests write it
// first and read it back to check what was saved.
constexpr const char* kIni = "IrvakConfigurator.ini";

// Each test writes an ini file into a fresh temporary folder, opens the dialog on it and drives
// the property grid through real clicks and key presses, then checks the file itself.
class SettingsDlgTest : public UiTest {
protected:
    void Write(const std::string& text) { temp_.Write(kIni, text); }
    // The value of a key in the file as it is on disk now.
    std::string OnDisk(const char* section, const char* key) const {
        // A fresh CConfig on each call rather than config_, so the check sees what was saved to
        // the file and not the values the dialog holds in memory; "<missing>" marks an absent key.
        CConfig disk;
        disk.SetFolder(temp_.Path());
        disk.Load(kIni);
        return disk.GetString(section, key, "<missing>");
    }
    void Open() {
        config_.SetFolder(temp_.Path());
        config_.Load(kIni);
        // The last argument supplies the serial ports the dialog offers; two fixed names keep the
        // port list predictable for AStoredPortThatIsNotOfferedIsShownAndKept.
        dialog_ = std::make_unique<CSettingsDlg>(config_, ui_, nullptr, [] {
            return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"};
        });
        dialog_->show();
        // Clicks need an exposed window, since OpenEditor computes positions from the visible
        // geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get(), testsupport::kWaitLimitMs));
    }
    CPropertyGrid* Grid() const { return dialog_->GetGrid(); }
    QTreeWidget* GridTree() const { return Grid()->findChild<QTreeWidget*>(); }
    QTreeWidgetItem* Row(const QString& caption) const {
        const auto found = GridTree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        // Null unless exactly one row carries the caption, so a caption that occurs twice in the
        // tree is treated as not found.
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The captions of the rows under "Параметры соединения".
    QStringList ParameterRows() const {
        QStringList captions;
        QTreeWidgetItem* category = Row("Параметры соединения");
        // A missing category gives an empty list, which is what the USB and Lan cases expect.
        for (int n = 0; category != nullptr && n < category->childCount(); ++n) {
            captions.append(category->child(n)->text(0));
        }
        return captions;
    }
    // Opens the editor of a row's value with a click.
    QWidget* OpenEditor(const QString& caption) {
        QTreeWidgetItem* row = Row(caption);
        EXPECT_NE(row, nullptr) << caption.toStdString();
        if (row == nullptr) {
            return nullptr;
        }
        const QRect rect = GridTree()->visualItemRect(row);
        // Clicks 20 pixels into the value column at the row's vertical centre, which opens the
        // value's editor and gives it focus; whatever has focus is returned, so callers cast it
        // and assert the kind.
        QTest::mouseClick(GridTree()->viewport(), Qt::LeftButton, {},
                          {GridTree()->columnViewportPosition(1) + 20, rect.center().y()});
        return QApplication::focusWidget();
    }
    void Choose(const QString& caption, const QString& choice) {
        auto* box = qobject_cast<QComboBox*>(OpenEditor(caption));
        ASSERT_NE(box, nullptr) << caption.toStdString();
        uitest::PickWithKeys(box, box->findText(choice));
    }
    void Type(const QString& caption, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(OpenEditor(caption));
        ASSERT_NE(edit, nullptr) << caption.toStdString();
        // Ctrl+A selects the old text so the typed text replaces it, and Return commits the edit,
        // which the tests expect to save the file at once.
        uitest::Press(edit, Qt::Key_A, Qt::ControlModifier);
        uitest::TypeText(edit, text);
        uitest::Press(edit, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so dialog_ goes first, while config_ and ui_, which
    // it was given, still exist.
    testsupport::TempFolder temp_;
    CConfig config_;
    CHeadlessDeviceUserInterface ui_;
    std::unique_ptr<CSettingsDlg> dialog_;
};

TEST_F(SettingsDlgTest, OpeningWithoutAChannelWritesTheAdapterChannelAtOnce) {
    Write("[Channel.Port]\r\n; settings\r\nPort=COM3\r\nSpeed=19200\r\n");
    Open();
    EXPECT_EQ(dialog_->windowTitle(), "Настройки");
    // Merely opening the dialog writes the channel into [Main], choosing the adapter section that
    // the file already has.
    EXPECT_EQ(OnDisk("Main", "Channel"), "Channel.Port");
    EXPECT_EQ(Grid()->GetValue(1), "Соединение через адаптер");
    EXPECT_EQ(ParameterRows(), QStringList({"Порт", "Скорость"}));
    EXPECT_EQ(Grid()->GetValue(2), "COM3");
    EXPECT_EQ(Grid()->GetValue(3), "19200");
    // The save rewrites the file but keeps its comment lines.
    EXPECT_NE(temp_.Read(kIni).find("; settings"), std::string::npos) << "comments survive";
}

TEST_F(SettingsDlgTest, EachChannelShowsItsOwnRows) {
    Write(
        "[Main]\r\nChannel=Channel.NET\r\n\r\n[Channel.NET]\r\nHost=10.0.0.5\r\nPort=4001\r\n"
        "[Channel.Port]\r\nPort=COM2\r\nSpeed=57600\r\n[Channel.Modem]\r\nInit=ATZ\r\n");
    Open();
    EXPECT_EQ(ParameterRows(), QStringList({"Адрес", "Порт"}));
    // The grid addresses values by fixed indices whichever rows are shown: 9 and 10 are the NET
    // host and port, while 2 and 3 stay the adapter's port and speed.
    EXPECT_EQ(Grid()->GetValue(9), "10.0.0.5");
    EXPECT_EQ(Grid()->GetValue(10), "4001");
    const struct {
        const char* channel;
        const char* section;
        QStringList rows;
    } cases[] = {
        {"Соединение через USB", "Channel.USB", {}},
        {"Соединение через TCP/IP сервера ПЦН", "Channel.Lan", {}},
        {"Соединение через канал DATA",
         "Channel.Modem",
         {"Порт", "Скорость", "Строка инициализации"}},
        {"Соединение через TCP/IP", "Channel.NET", {"Адрес", "Порт"}},
        {"Соединение через адаптер", "Channel.Port", {"Порт", "Скорость"}},
    };
    // The cases end on the adapter, so after the loop the adapter rows must again show the values
    // read from the file, not NET's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        Choose("Используемый канал", c.channel);
        EXPECT_EQ(OnDisk("Main", "Channel"), c.section);
        EXPECT_EQ(ParameterRows(), c.rows);
    }
    // Back from the NET channel the adapter shows its own port and speed.
    EXPECT_EQ(Grid()->GetValue(2), "COM2");
    EXPECT_EQ(Grid()->GetValue(3), "57600");
    // No channel switch may report a failed save.
    EXPECT_TRUE(ui_.GetCalls(CallKind::kSaveFailure).empty());
}

TEST_F(SettingsDlgTest, AnUnknownSpeedShowsAndIsWrittenAs9600WithTheNextChange) {
    Write("[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=COM1\r\nSpeed=12345\r\n");
    Open();
    // 12345 is not an offered speed, so it is shown as 9600, but the file keeps 12345 until some
    // change saves the section.
    EXPECT_EQ(Grid()->GetValue(3), "9600");
    EXPECT_EQ(OnDisk("Channel.Port", "Speed"), "12345") << "not before a change is saved";
    Choose("Порт", "COM4");
    EXPECT_EQ(OnDisk("Channel.Port", "Port"), "COM4");
    EXPECT_EQ(OnDisk("Channel.Port", "Speed"), "9600");
}

TEST_F(SettingsDlgTest, AStoredPortThatIsNotOfferedIsShownAndKept) {
    Write(
        "[Main]\r\nChannel=Channel.Modem\r\n[Channel.Modem]\r\nPort=/dev/ttyUSB7\r\n"
        "Speed=9600\r\n[Channel.Port]\r\n");
    Open();
    EXPECT_EQ(Grid()->GetValue(6), "/dev/ttyUSB7");
    auto* box = qobject_cast<QComboBox*>(OpenEditor("Порт"));
    ASSERT_NE(box, nullptr);
    QStringList choices;
    for (int n = 0; n < box->count(); ++n) {
        choices.append(box->itemText(n));
    }
    // Escape closes the list without choosing anything, so the stored port stays.
    uitest::Press(box, Qt::Key_Escape);
    // 35 = the stored port that is not offered (1) + the two ports from the lambda in Open + COM1
    // to COM32 (32).
    ASSERT_EQ(choices.size(), 35);
    EXPECT_EQ(choices.mid(0, 4),
              QStringList({"/dev/ttyUSB7", "/dev/ttyS0", "/dev/ttyUSB0", "COM1"}));
    EXPECT_EQ(choices.last(), "COM32");
    // A change in another row triggers the save, which writes the unoffered port unchanged.
    Type("Строка инициализации", "AT&F");
    EXPECT_EQ(OnDisk("Channel.Modem", "Port"), "/dev/ttyUSB7");
    // The adapter's missing port becomes COM1.
    EXPECT_EQ(OnDisk("Channel.Port", "Port"), "COM1");
}

TEST_F(SettingsDlgTest, TheInitStringIsWrittenAtOnceAndClosingKeepsIt) {
    Write("[Main]\r\nChannel=Channel.Modem\r\n");
    Open();
    Type("Строка инициализации", "AT&F0E0");
    EXPECT_EQ(OnDisk("Channel.Modem", "Init"), "AT&F0E0");
    // Closing neither reverts nor rewrites what was typed.
    dialog_->close();
    EXPECT_EQ(OnDisk("Channel.Modem", "Init"), "AT&F0E0");
}

TEST_F(SettingsDlgTest, TheTcpAddressAndPortAreWrittenAsTyped) {
    Write("[Main]\r\nChannel=Channel.NET\r\n");
    Open();
    Type("Адрес", "127.0.0.1");
    Type("Порт", "4001");
    EXPECT_EQ(OnDisk("Channel.NET", "Host"), "127.0.0.1");
    EXPECT_EQ(OnDisk("Channel.NET", "Port"), "4001");
}

TEST_F(SettingsDlgTest, AFileThatCannotBeWrittenIsReported) {
    // A folder where the file should be: nothing can be renamed over it.
    ASSERT_TRUE(MakeFolders(temp_.File(kIni)));
    // Open saves at once, so one failure is reported before any change, with the file's path as
    // its caption.
    Open();
    const auto failures = ui_.GetCalls(CallKind::kSaveFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].caption, temp_.File(kIni));
    EXPECT_FALSE(failures[0].text.empty());
    Choose("Скорость", "115200");
    // Each change saves again, and each failed save is reported again.
    EXPECT_EQ(ui_.GetCalls(CallKind::kSaveFailure).size(), 2u);
    // The value chosen stays in memory even though it never reached the disk.
    EXPECT_EQ(config_.GetString("Channel.Port", "Speed"), "115200") << "kept for the session";
}

TEST_F(FrameTest, TheSettingsCommandOpensTheDialogAndAFailedSaveShowsABox) {
    // A folder at the settings path makes the start fail to read the file (first box) and the
    // dialog fail to save it (second box).
    ASSERT_TRUE(MakeFolders(DataFile(kIni)));
    Start();
    bool shown = false;
    // The handler is registered before the command runs; clicking Exit inside it closes the
    // dialog, so trigger can return.
    uitest::WhenDialogOpens<CSettingsDlg>([&](CSettingsDlg& dialog) {
        shown = true;
        QPushButton* exit = uitest::Find<QPushButton>(&dialog, "exitButton");
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->text(), "Выход");
        QTest::mouseClick(exit, Qt::LeftButton);
    });
    Frame().GetAction(CMainFrame::kCmdSettings)->trigger();
    EXPECT_TRUE(shown);
    QApplication::processEvents();  // the report is queued
    // The start told that the settings cannot be read; the save tells that it failed.
    ASSERT_EQ(Boxes().size(), 2u);
    const QString path = QString::fromStdString(DataFile(kIni));
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(Boxes()[0].text,
              "Не удалось прочитать файл \"" + path + "\": это папка.\nОн не будет перезаписан.");
    EXPECT_EQ(Boxes()[1].caption, "Ошибка");
    EXPECT_TRUE(Boxes()[1].text.startsWith("Не удалось сохранить файл \"" + path + "\": "))
        << Boxes()[1].text.toStdString();
}

// The settings file that another program wrote to while the program runs: opening the settings
// (which saves at once) keeps a changed file aside and tells where it went, once; a file only
// touched or written with its own bytes is no change.
TEST_F(FrameTest, SettingsChangedElsewhereAreKeptAsideAndTold) {
    // The text is in the form the program writes, so that after the program overwrites the file
    // the bytes can be compared with it.
    const std::string ini =
        "[Main]\r\nChannel=Channel.NET\r\n\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=4001\r\n\r\n";
    auto openSettings = [&] {
        bool shown = false;
        uitest::WhenDialogOpens<CSettingsDlg>([&](CSettingsDlg& dialog) {
            shown = true;
            QTest::mouseClick(uitest::Find<QPushButton>(&dialog, "exitButton"), Qt::LeftButton);
        });
        Frame().GetAction(CMainFrame::kCmdSettings)->trigger();
        EXPECT_TRUE(shown);
        QApplication::processEvents();  // the box is queued
    };
    auto changedCopies = [&] {
        std::vector<std::string> copies;
        // A file kept aside is named after the ini file with ".changed-" and a suffix.
        FindFiles(DataFolder(), std::string(kIni) + ".changed-*", copies, true);
        return copies;
    };
    const QString path = QString::fromStdString(DataFile(kIni));
    struct Case {
        testsupport::OtherProgramEdit edit;
        bool kept;
    };
    std::vector<Case> cases;
    for (auto& edit : testsupport::ChangingEdits("[Other]\r\nKey=1\r\n\r\n")) {
        // Every edit from ChangingEdits must leave exactly one kept copy and one box; the edits
        // from SameBytesEdits must leave none.
        cases.push_back({edit, true});
    }
    for (auto& edit : testsupport::SameBytesEdits()) {
        cases.push_back({edit, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit.what);
        // Each case starts from a fresh file and a new start, so the program's own reading is the
        // point the change is judged against; ClearBoxes drops the boxes from start-up.
        WriteData(kIni, ini);
        Start();
        ClearBoxes();
        // apply returns the file's contents after the other program's edit; the kept copy must
        // hold exactly these bytes.
        const std::string other = c.edit.apply(DataFile(kIni), ReadData(kIni));
        openSettings();
        const std::vector<std::string> copies = changedCopies();
        if (!c.kept) {
            // A touch or a rewrite with the same bytes counts as no change: no copy and no box,
            // and the rest of the case is skipped.
            EXPECT_TRUE(copies.empty());
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(copies.size(), 1u);
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(copies[0], kept));
        EXPECT_EQ(kept, other);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Внимание");
        EXPECT_EQ(Boxes()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(Boxes()[0].text,
                  "Файл \"" + path +
                      "\" изменён другой программой после того, как конфигуратор прочитал или "
                      "записал его.\nИзменённый файл сохранён под именем \"" +
                      QString::fromStdString(copies[0]) +
                      "\". На его место записаны настройки конфигуратора.");
        // After setting the changed file aside the program writes its own settings in its place.
        EXPECT_EQ(ReadData(kIni), ini) << "the program's settings are written";
        // The program's own file is found again.
        openSettings();
        // The second opening finds the file as the program wrote it, so neither the copies nor the
        // boxes grow.
        EXPECT_EQ(changedCopies().size(), 1u);
        EXPECT_EQ(Boxes().size(), 1u);
        // The copy is removed so that the next case starts with no kept copies.
        ASSERT_EQ(std::remove(copies[0].c_str()), 0);
    }
}

}  // namespace
