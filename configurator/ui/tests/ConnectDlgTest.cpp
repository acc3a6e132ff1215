// The connection dialog, the versions it offers, and the connect command with a station client
// library that loads but makes no session (the library beside this test; a second one, which
// lacks an entry point, is refused).
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "FrameTest.h"
#include "base/Config.h"
#include "station/RVC_ClientProxy.h"
#include "ui/ConnectDlg.h"
#include "ui/ServerVersions.h"

namespace {

using uitest::FrameTest;
using uitest::UiTest;

// Builds the library information XML that GetServerVersion reads; only the Version value varies
// between cases.
std::string Info(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><infolist><info>"
           "<var name=\"Name\">RV.Server.Client</var><var name=\"Version\">" +
           version + "</var></info></infolist>";
}

TEST(ServerVersions, MajorAndMinorOfTheLibrarysInformation) {
    // Expected major.minor per input: "4.12.7" gives "4.12", dropping the third part; "4", "4.",
    // "" and "x.y" give "0.0", as do a missing Version, a root other than infolist, text that is
    // not XML and empty text.
    const struct {
        std::string info;
        const char* version;
    } cases[] = {
        {Info("4.6"), "4.6"},
        {Info("4.12.7"), "4.12"},
        {Info("10.0"), "10.0"},
        {Info("4"), "0.0"},
        {Info("4."), "0.0"},
        {Info(""), "0.0"},
        {Info("x.y"), "0.0"},
        {"<infolist><info/></infolist>", "0.0"},
        {"<other><info><var name=\"Version\">4.6</var></info></other>", "0.0"},
        {"not xml", "0.0"},
        {"", "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetServerVersion(c.info), c.version) << c.info;
    }
}

TEST(ServerVersions, TheStoredVersionIsChosenElseTheFirst) {
    // The result is an index: with duplicates the last equal entry wins (2), no match gives 0, a
    // trailing space is no match, and an empty list gives -1.
    EXPECT_EQ(ChooseServerVersion({"4.2", "4.6", "4.2"}, "4.2"), 2) << "the last equal entry";
    EXPECT_EQ(ChooseServerVersion({"4.2", "4.6"}, "4.6"), 1);
    EXPECT_EQ(ChooseServerVersion({"4.2", "4.6"}, "3.0"), 0);
    EXPECT_EQ(ChooseServerVersion({"4.2", "4.6"}, "4.6 "), 0) << "same text, same length";
    EXPECT_EQ(ChooseServerVersion({}, "4.6"), -1);
}

class ConnectDlgTest : public UiTest {};

TEST_F(ConnectDlgTest, TheFieldsTheirLabelsAndThePasswordEcho) {
    // The values are host, port, user, password and version, in that order, as the field checks
    // below confirm.
    CConnectDlg dialog({"srv", "5000", "оператор", "", "4.6"}, {"4.2", "4.6"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Соединение с сервером");
    const struct {
        const char* name;
        const char* label;
        const char* value;
    } fields[] = {{"id1012", "Адрес сервера", "srv"},
                  {"id1013", "Порт сервера", "5000"},
                  {"id1014", "Имя пользователя", "оператор"},
                  {"id1015", "Пароль", ""}};
    for (const auto& f : fields) {
        auto* edit = uitest::Find<QLineEdit>(&dialog, f.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), f.value);
        EXPECT_EQ(edit->accessibleName(), f.label);
    }
    EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1015")->echoMode(), QLineEdit::Password);
    auto* version = uitest::Find<QComboBox>(&dialog, "id1023");
    // The stored "4.6" is chosen among the offered versions.
    EXPECT_EQ(version->currentText(), "4.6");
    auto* port = uitest::Find<QLineEdit>(&dialog, "id1013");
    port->clear();
    // The letter is refused by the port field, so "50a01" typed key by key leaves "5001".
    uitest::TypeText(port, "50a01");
    EXPECT_EQ(port->text(), "5001") << "digits only";
    uitest::TypeText(uitest::Find<QLineEdit>(&dialog, "id1015"), "тайна");
    // Index 0 picks "4.2", which GetValues must return after accept.
    uitest::PickWithKeys(version, 0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const CConnectDlg::Values values = dialog.GetValues();
    EXPECT_EQ(values.port, "5001");
    EXPECT_EQ(values.password, "тайна");
    EXPECT_EQ(values.version, "4.2");
}

TEST_F(ConnectDlgTest, WithoutAVersionOkIsRefusedAndCancelStillWorks) {
    CConnectDlg dialog({"localhost", "5000", "", "", "4.6"}, {});
    dialog.show();
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // Every button whose text is not "OK" is taken as cancel; the text check below confirms the
    // one found.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        (button->text() == "OK" ? ok : cancel) = button;
    }
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Отмена");
    // Each click on OK with no version shows an error box and leaves the dialog open, hence two
    // boxes.
    for (int n = 0; n < 2; ++n) {
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
    }
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(Boxes()[0].text, "Выберите версию ПЦН");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(FrameTest, ALibraryThatMakesNoSessionIsReportedAndThePasswordIsNotStored) {
    // The ini has host and port but no user, password or version.
    WriteData("IrvakConfigurator.ini", "[Main]\r\nServerHost=old\r\nServerPort=7000\r\n");
    Start();
    ASSERT_EQ(GetServerClientLibraries().size(), 1u) << "the library without rvc_IOCtrl is refused";
    bool shown = false;
    // The callback runs when the dialog opens from the command; it fills user and password and
    // accepts.
    uitest::WhenDialogOpens<CConnectDlg>([&](CConnectDlg& dialog) {
        shown = true;
        auto* version = uitest::Find<QComboBox>(&dialog, "id1023");
        EXPECT_EQ(version->count(), 1);
        // Only one library was accepted, so its "4.2" is the one version offered.
        EXPECT_EQ(version->currentText(), "4.2");
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1012")->text(), "old");
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1013")->text(), "7000");
        auto* user = uitest::Find<QLineEdit>(&dialog, "id1014");
        uitest::TypeText(user, "оператор");
        uitest::TypeText(uitest::Find<QLineEdit>(&dialog, "id1015"), "Secret-4711");
        dialog.accept();
    });
    Frame().GetAction(CMainFrame::kCmdServerConnect)->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Конфигуратор");
    EXPECT_EQ(Boxes()[0].text, "Невозможно загрузить библиотеку клиента ПЦН");
    // The failed connect leaves the commands as they were: connect enabled, disconnect disabled.
    EXPECT_TRUE(Frame().GetAction(CMainFrame::kCmdServerConnect)->isEnabled());
    EXPECT_FALSE(Frame().GetAction(CMainFrame::kCmdServerDisconnect)->isEnabled());

    // The ini is loaded fresh from disk: the entered values are stored although the connection
    // failed.
    CConfig ini;
    ini.SetFolder(DataFolder());
    ASSERT_TRUE(ini.Load("IrvakConfigurator.ini"));
    EXPECT_EQ(ini.GetString("Main", "ServerHost"), "old");
    EXPECT_EQ(ini.GetString("Main", "ServerPort"), "7000");
    EXPECT_EQ(ini.GetString("Main", "ServerUser"), "оператор");
    EXPECT_EQ(ini.GetString("Main", "ServerVersion"), "4.2");
    // The raw file text is searched, so the password must appear under no key at all.
    EXPECT_EQ(ReadData("IrvakConfigurator.ini").find("Secret-4711"), std::string::npos);
}

TEST_F(FrameTest, ACancelledConnectionDialogWritesNothing) {
    WriteData("IrvakConfigurator.ini", "[Main]\r\nServerHost=old\r\n");
    Start();
    const std::string before = ReadData("IrvakConfigurator.ini");
    uitest::WhenDialogOpens<CConnectDlg>([](CConnectDlg& dialog) {
        // The ini has no ServerPort, so the dialog offers 5000.
        EXPECT_EQ(uitest::Find<QLineEdit>(&dialog, "id1013")->text(), "5000") << "the default";
        uitest::TypeText(uitest::Find<QLineEdit>(&dialog, "id1012"), "new");
        dialog.reject();
    });
    Frame().OnServerConnect();
    // After rejecting, the file must be byte-for-byte unchanged and no message shown.
    EXPECT_EQ(ReadData("IrvakConfigurator.ini"), before);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
