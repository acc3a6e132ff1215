#pragma once

#include <QMenu>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameTest.h"
#include "IrvakPluginApi.h"
#include "ui/DeviceJobRunner.h"

namespace uitest {

// The device jobs the context menu starts, recorded instead of run.
class RecordingJobs : public CDeviceJobRunner {
public:
    struct Call {
        std::string kind = {};  // "commands", "pending", "eventlog", "firmware"
        int objectId = -1;
        std::vector<CommandEntry> commands = {};
        bool closeWhenDone = false;
        bool followUp = false;
        std::string path = {};
        bool continuous = false;
    };

    bool ExecuteCommands(CDeviceObject* object, const std::vector<CommandEntry>& commands,
                         bool closeWhenDone, bool followUp) override;
    bool RunPendingCommands(CDeviceObject* transmitter) override;
    bool DownloadEventLog(CDeviceObject* transmitter) override;
    bool UploadFirmware(CDeviceObject* object, const std::string& path, bool continuous) override;

    std::vector<Call> calls;
};

// "1 - 2 [3 4~]": the items of a menu by id, "-" for a separator, a sub-menu in brackets and a
// greyed item marked "~".
QString DescribeMenu(const QMenu* menu);

// The real main window whose context menu's jobs are recorded.
class MenuTest : public FrameTest {
protected:
    void StartWith(const std::vector<StoredDevice>& devices);
    // The window on a store of these list items whose menu runs its jobs for real, over
    // Channel.NET to 127.0.0.1:`port`, waiting a device's answer as the tests do.
    void StartJobsOverNet(uint16_t port, const std::string& storeItems);
    void TearDown() override;

    // A right click on an item (null: on empty space below the rows) that opens its menu; the
    // menu is handed to `drive`, which chooses an item or closes it. False when no menu opened.
    bool RightClick(QTreeWidgetItem* item, const std::function<void(QMenu*)>& drive);
    // A key that opens the menu of the caret, handed to `drive` as with RightClick.
    bool PressForMenu(Qt::Key key, Qt::KeyboardModifiers modifiers,
                      const std::function<void(QMenu*)>& drive);
    // The menu of an item as DescribeMenu shows it (the menu is closed again).
    QString MenuOf(QTreeWidgetItem* item);
    // Chooses item "cmd<id>" of an item's menu with the keyboard, as a user would.
    void Choose(QTreeWidgetItem* item, int command);
    // Chooses a command that runs a real job, waits for its progress dialog to end and closes
    // it with "Выход", as a user does; the rows the dialog showed then, as "process|result".
    std::vector<std::string> ChooseJob(QTreeWidgetItem* item, int command);

    CDeviceHelper& Helper() { return Frame().GetDeviceHelper(); }
    CDeviceObject* Object(int objectId) { return Helper().FindObject(objectId); }
    // The objects of the store on disk as the program reads them back: a fresh window.
    void Restart();

    // "Добавить СПИ" on empty space with that serial number typed into the dialog; the new
    // transmitter's object ID (-1: none).
    int AddTransmitterByDialog(int serialNumber);
    // The Address of each panel item under the item of a transmitter's partition.
    std::vector<int> PanelsOfPartition(int transmitterId, int partition);

    RecordingJobs jobs_;
};

// Rejects the first dialog that opens within a second, and notes that one did.
std::shared_ptr<bool> RejectAnyDialog();

// Runs `drive` on the first pop-up menu that opens within 3 seconds and sets `opened` then.
void WhenPopupOpens(std::function<void(QMenu*)> drive, std::shared_ptr<bool> opened);

// Chooses an item of an open menu (or of one of its sub-menus) with the arrow keys and Enter.
void ChooseWithKeys(QMenu* menu, int command);

}  // namespace uitest
