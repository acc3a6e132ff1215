// The main window's connection to the station server ("сервер ПЦН").

#include <QLabel>

#include "base/Config.h"
#include "devices/SettingsSaving.h"
#include "station/RVC_ClientProxy.h"
#include "ui/ConnectDlg.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/ServerVersions.h"

namespace {

constexpr const char* kServerHostKey = "ServerHost";
constexpr const char* kServerPortKey = "ServerPort";
constexpr const char* kServerUserKey = "ServerUser";
constexpr const char* kServerVersionKey = "ServerVersion";
constexpr const char* kDefaultServerHost = "localhost";
constexpr int kDefaultServerPort = 5000;

}  // namespace

// The dialog is filled from the configuration's main section: the host defaults to "localhost",
// the port to 5000, and user and version to empty. After OK, the host, user, version and port are
// stored and saved before the login is tried, so they are kept even when the login fails.
void CMainFrame::OnServerConnect() {
    CConfig& config = helper_->GetConfig();
    const char* main = CDeviceHelper::kMainSection;
    CConnectDlg::Values values;
    values.host =
        QString::fromStdString(config.GetString(main, kServerHostKey, kDefaultServerHost));
    values.user = QString::fromStdString(config.GetString(main, kServerUserKey, ""));
    values.port = QString::number(config.GetInt(main, kServerPortKey, kDefaultServerPort));
    values.version = QString::fromStdString(config.GetString(main, kServerVersionKey, ""));
    CConnectDlg dialog(values, GetLoadedServerVersions(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    values = dialog.GetValues();
    // The port stored and used for the login is the number LeadingInt makes of the typed text, not
    // the text itself.
    const int port = LeadingInt(values.port.toStdString());
    // The password is never stored.
    config.SetValue(main, kServerHostKey, values.host.toStdString());
    config.SetValue(main, kServerUserKey, values.user.toStdString());
    config.SetValue(main, kServerVersionKey, values.version.toStdString());
    config.SetValue(main, kServerPortKey, std::to_string(port));
    SaveSettings();
    ConnectToServer({values.host.toStdString(), port, values.user.toStdString(),
                     values.password.toStdString()});
}

void CMainFrame::SaveSettings() {
    SaveSettingsOrReport(helper_->GetConfig(), ui_);
}

CStationConnection::Result CMainFrame::ConnectToServer(const CStationConnection::Login& login) {
    std::string error;
    // Clearing the status text first removes any earlier "lost" or "restored" notice before the
    // new attempt.
    ready_->setText(kTextReady);
    // A successful login refreshes every transmitter's state through the listener.
    const CStationConnection::Result result =
        station_->Connect(GetFirstServerClientLibrary(), login, error);
    // Only a missing library and a failed open get a message box. Any other result returns without
    // one, and the commands are updated in every case.
    if (result == CStationConnection::Result::kNoLibrary) {
        ShowMessage(this, "Конфигуратор", CStationConnection::kTextNoLibrary,
                    QMessageBox::Critical);
    } else if (result == CStationConnection::Result::kOpenFailed) {
        ShowMessage(this, "Ошибка", QString::fromStdString(error), QMessageBox::Critical);
    }
    UpdateServerCommands();
    return result;
}

void CMainFrame::OnServerDisconnect() {
    // As with a connect, any connection notice is cleared. The commands are updated only after the
    // session has stopped, so they see the disconnected state.
    ready_->setText(kTextReady);
    station_->Disconnect();
    UpdateServerCommands();
}
