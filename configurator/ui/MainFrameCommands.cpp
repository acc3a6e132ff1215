// The main window's menus, tool bar and status bar, and the commands that stay inside the
// program: adding and finding devices, the settings and the About box.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "base/CodeTables.h"
#include "ui/AboutDlg.h"
#include "ui/DeviceIcons.h"
#include "ui/DeviceSearchDlg.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"
#include "ui/SettingsDlg.h"

// Creates an action owned by the window and names it "cmd" plus the command's number, for example
// "cmd57664" for kCmdAppAbout. The action is recorded under its command, so GetAction returns it.
// Adding the same command twice replaces the entry in actions_, but the earlier action stays a
// child of the window.
QAction* CMainFrame::AddAction(Command command, const char* text, const char* statusTip) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString("cmd%1").arg(command));
    if (statusTip != nullptr) {
        action->setStatusTip(statusTip);
    }
    actions_.insert(command, action);
    return action;
}

// Every command that the menus, tool bar and status bar use is made here. CreateMenus,
// CreateToolBar and CreateStatusBar must run after this, because GetAction returns null for a
// command not added.
void CMainFrame::CreateActions() {
    QAction* connectServer = AddAction(kCmdServerConnect, "Подключиться к серверу ПЦН");
    connectServer->setIcon(GetCommandIcon("server-connect"));
    connect(connectServer, &QAction::triggered, this, &CMainFrame::OnServerConnect);
    QAction* disconnectServer =
        AddAction(kCmdServerDisconnect, "Разорвать соединение с сервером ПЦН");
    disconnectServer->setIcon(GetCommandIcon("server-disconnect"));
    connect(disconnectServer, &QAction::triggered, this, &CMainFrame::OnServerDisconnect);
    QAction* exit = AddAction(kCmdFileExit, "&Выход", "Выход из конфигуратора");
    exit->setToolTip("Выход");
    // Exit closes the window through QWidget::close, so the window's usual close handling runs.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QAction* addDevice = AddAction(kCmdAddDevice, "Добавить устройство...");
    addDevice->setIcon(GetCommandIcon("add-device"));
    addDevice->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(addDevice, &QAction::triggered, this, &CMainFrame::OnAddDevice);
    QAction* search = AddAction(kCmdSearchDevice, "Поиск устройства...");
    search->setIcon(GetCommandIcon("search-device"));
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(search, &QAction::triggered, this, &CMainFrame::OnSearchDevice);

    QAction* settings = AddAction(kCmdSettings, "Общие настройки");
    connect(settings, &QAction::triggered, this, &CMainFrame::OnSettings);

    // Both view toggles start checked, matching bars that start shown. Their toggled signals are
    // connected where the bars are made.
    QAction* toolBar =
        AddAction(kCmdViewToolBar, "Панель инструментов", "Показать панель инструментов");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    QAction* statusBar =
        AddAction(kCmdViewStatusBar, "Панель состояния", "Показать строку состояния");
    statusBar->setCheckable(true);
    statusBar->setChecked(true);

    QAction* about = AddAction(kCmdAppAbout, "&О программе...", "Показать сведения о программе");
    about->setToolTip("О программе");
    connect(about, &QAction::triggered, this, &CMainFrame::OnAppAbout);
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&Файл");
    file->addAction(GetAction(kCmdServerConnect));
    file->addAction(GetAction(kCmdServerDisconnect));
    file->addSeparator();
    file->addAction(GetAction(kCmdFileExit));
    QMenu* edit = menuBar()->addMenu("&Редактирование");
    edit->addAction(GetAction(kCmdAddDevice));
    edit->addAction(GetAction(kCmdSearchDevice));
    QMenu* settings = menuBar()->addMenu("Настройки");
    settings->addAction(GetAction(kCmdSettings));
    QMenu* view = menuBar()->addMenu("&Вид");
    view->addAction(GetAction(kCmdViewToolBar));
    view->addAction(GetAction(kCmdViewStatusBar));
    QMenu* help = menuBar()->addMenu("&Помощь");
    help->addAction(GetAction(kCmdAppAbout));
    // Before a menu opens, its server commands are brought up to date.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateServerCommands);
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar("Панель инструментов");
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    // The tool bar holds only the server and device commands. The actions are the same objects as
    // in the menus, so enabling or disabling one changes both places.
    for (Command command :
         {kCmdServerConnect, kCmdServerDisconnect, kCmdAddDevice, kCmdSearchDevice}) {
        toolBar_->addAction(GetAction(command));
    }
    QAction* toggle = GetAction(kCmdViewToolBar);
    connect(toggle, &QAction::toggled, toolBar_, &QWidget::setVisible);
    // Hidden some other way (the window's own context menu), the check follows.
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this, toggle](bool visible) {
        // The check follows the tool bar only while the window itself is visible. A visibility
        // change reported while the window is hidden leaves the check as it was.
        if (isVisible()) {
            toggle->setChecked(visible);
        }
    });
}

void CMainFrame::CreateStatusBar() {
    ready_ = new QLabel(kTextReady, statusBar());
    ready_->setObjectName("statusReady");
    // Stretch 1 lets the label fill the bar's width. ShowServerConnection, ConnectToServer and
    // OnServerDisconnect write their notices into it.
    statusBar()->addWidget(ready_, 1);
    QAction* toggle = GetAction(kCmdViewStatusBar);
    connect(toggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
}

// Without a connection object or while not connected, only the connect command is enabled. While
// connected, only disconnect is enabled, so exactly one of the two is enabled at any time.
void CMainFrame::UpdateServerCommands() {
    const bool connected = station_ != nullptr && station_->IsConnected();
    GetAction(kCmdServerConnect)->setEnabled(!connected);
    GetAction(kCmdServerDisconnect)->setEnabled(connected);
}

// The commands are updated first in every case. The status text changes only when the news matches
// IsConnected now. For example, a "lost" (false) arriving after the library has reconnected finds
// IsConnected true and is dropped.
void CMainFrame::ShowServerConnection(bool connected) {
    UpdateServerCommands();
    // News overtaken by a later change (or by a command) is not shown.
    if (connected == (station_ != nullptr && station_->IsConnected())) {
        ready_->setText(connected ? kTextConnectionRestored : kTextConnectionLost);
    }
}

void CMainFrame::OnAddDevice() {
    tree_->AddTransmitter();
}

void CMainFrame::OnSearchDevice() {
    // Only objects of kind kDeviceKindSpi are offered. The vector keeps their order, so the
    // dialog's chosen index, a position among the records added, maps back to the object.
    std::vector<CDeviceObject*> transmitters;
    for (CDeviceObject* object : helper_->GetObjects()) {
        if (object->GetKind() == kDeviceKindSpi) {
            transmitters.push_back(object);
        }
    }
    CDeviceSearchDlg dialog(this);
    for (CDeviceObject* transmitter : transmitters) {
        dialog.AddRecord(transmitter->GetDeviceID(), transmitter->GetName());
    }
    // A cancelled dialog, or an index outside the list, does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.GetChosen() < 0 ||
        dialog.GetChosen() >= static_cast<int>(transmitters.size())) {
        return;
    }
    const int32_t objectId = transmitters[static_cast<size_t>(dialog.GetChosen())]->GetObjectId();
    // The transmitter is found by its object id. If FindItem returns no item, nothing is selected.
    if (QTreeWidgetItem* item = tree_->FindItem(nullptr, objectId)) {
        tree_->SelectOnly(item, true);
    }
}

void CMainFrame::OnSettings() {
    // The dialog is parented to whichever window is active, which may be another dialog, and falls
    // back to the frame when no window is active.
    QWidget* active = QApplication::activeWindow();
    CSettingsDlg dialog(helper_->GetConfig(), ui_, active != nullptr ? active : this);
    dialog.exec();
}

void CMainFrame::OnAppAbout() {
    QWidget* active = QApplication::activeWindow();
    CAboutDlg dialog(active != nullptr ? active : this);
    dialog.exec();
}
