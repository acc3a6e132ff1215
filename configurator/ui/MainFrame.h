#pragma once

#include <QHash>
#include <QMainWindow>
#include <memory>
#include <string>

#include "devices/DeviceHelper.h"
#include "station/StationConnection.h"
#include "ui/QtUserInterface.h"

class CDeviceMenu;
class CDeviceStateUpdater;
class CStateRefreshQueue;
class CDeviceTree;
class CInformationFrame;
class CPaneContainerEx;
class QAction;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidgetItem;

// The program's main window: the device tree on the left; on the right the pages of the device
// shown (in a titled container) above the information pane; the menus, the tool bar and the
// status bar. It owns the device helper and the station server connection.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // Command ids of the menus and the tool bar (the actions' object names are "cmd<id>").
    enum Command {
        kCmdServerConnect = 32776,
        kCmdServerDisconnect = 32777,
        kCmdFileExit = 57665,
        kCmdAddDevice = 32781,
        kCmdSearchDevice = 32778,
        kCmdSettings = 32773,
        kCmdViewToolBar = 59392,
        kCmdViewStatusBar = 59393,
        kCmdAppAbout = 57664,
    };
    static constexpr int kTreeWidth = 200;
    // How often the enabled state of the server commands is brought up to date.
    static constexpr int kIdleIntervalMs = 250;
    // The memory the window needs beside a loaded store: painting, and a stack for each of the
    // threads Qt paints with (one per processor). Under a limit on the address space, a store
    // that would not leave it is refused rather than shown in a window whose painting waits for
    // threads that cannot start.
    static constexpr size_t kWindowRoomBase = size_t{64} << 20;
    static constexpr size_t kWindowRoomPerThread = size_t{16} << 20;
    static size_t WindowRoom();
    // The memory the window's work takes beside a loaded store: the plug-ins and the first paint
    // (8 MiB measured), a page shown, a change and its save, a configuration read, and the page
    // cache a save of the store fills. Under a control group's limit, a store that would not
    // leave it is refused rather than shown in a window that the kernel ends at the next change.
    static constexpr size_t kWindowMemory = size_t{48} << 20;

    struct Options {
        // The data, plug-in and program folders of the device helper (empty: the defaults).
        CDeviceHelper::Folders folders;
        // Where the station client libraries lie; empty: the program's folder.
        std::string stationLibraries;
    };

    // Builds the window, loads the station client libraries, the plug-ins and the object store,
    // and fills the tree. The panes are laid out once the window is shown.
    explicit CMainFrame(Options options = {});
    // Stops the station session and destroys the device helper (plug-in objects, plug-ins and
    // their pages) before the windows go.
    ~CMainFrame() override;

    CDeviceHelper& GetDeviceHelper() { return *helper_; }
    CQtUserInterface& GetUserInterface() { return ui_; }
    CStationConnection& GetStationConnection() { return *station_; }
    CDeviceTree* GetTree() const { return tree_; }
    // The tree's context menu and its commands.
    CDeviceMenu& GetDeviceMenu() { return *menu_; }
    CPaneContainerEx* GetPaneContainer() const { return pane_; }
    CInformationFrame* GetInformationFrame() const { return info_; }
    QSplitter* GetOuterSplitter() const { return outer_; }
    QSplitter* GetInnerSplitter() const { return inner_; }
    QToolBar* GetToolBar() const { return toolBar_; }
    QAction* GetAction(Command command) const { return actions_.value(command); }
    // What the station adapter's threads call: the refreshes they ask for are carried out on the
    // GUI thread, coalesced (a device waits once however many events name it) and a few
    // milliseconds at a time.
    CServerStateListener& GetStateListener();

    // Shows the pages of an object (null: none) under its kind's title, with an empty
    // information pane until the shown tab's help text arrives, and lays the panes out.
    void ShowDevicePages(CDeviceObject* object);
    // Reads the server state of the transmitter with that DeviceID (-1: of every transmitter)
    // and shows each state that changed, at once. GUI thread; the station threads go through
    // the frame's listener.
    void UpdateDeviceState(int32_t deviceId);
    // Tree 200 pixels wide, pages two thirds of the right side's height.
    void LayoutPanes();
    // The idle handler: "Подключиться к серверу ПЦН" while not connected, "Разорвать
    // соединение с сервером ПЦН" while connected.
    void UpdateServerCommands();
    // The station library lost the server connection (false) or logged in again by itself
    // (true): the status bar says so until the next connect or disconnect command, and the
    // commands follow at once. News that the present state contradicts is stale and not shown.
    void ShowServerConnection(bool connected);
    static constexpr const char* kTextReady = "Готов";
    static constexpr const char* kTextConnectionLost = "Соединение с сервером ПЦН потеряно";
    static constexpr const char* kTextConnectionRestored =
        "Соединение с сервером ПЦН восстановлено";

    // Replaces the station session by a new one through the first client library and logs in;
    // a failure is shown in a message box.
    CStationConnection::Result ConnectToServer(const CStationConnection::Login& login);

    // The commands of the menus.
    void OnServerConnect();
    void OnServerDisconnect();
    void OnAddDevice();
    void OnSearchDevice();
    void OnSettings();
    void OnAppAbout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* AddAction(Command command, const char* text, const char* statusTip = nullptr);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void SaveSettings();

    CQtUserInterface ui_;
    std::unique_ptr<CDeviceHelper> helper_;
    std::unique_ptr<CDeviceStateUpdater> updater_;
    std::unique_ptr<CStateRefreshQueue> refreshes_;
    std::unique_ptr<CStationConnection> station_;
    std::unique_ptr<CDeviceMenu> menu_;

    QSplitter* outer_;
    QSplitter* inner_;
    CDeviceTree* tree_;
    CPaneContainerEx* pane_;
    CInformationFrame* info_;
    QToolBar* toolBar_ = nullptr;
    QLabel* ready_ = nullptr;
    QTimer* idle_;
    QHash<int, QAction*> actions_;
    bool laidOut_ = false;
};
