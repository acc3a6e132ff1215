#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IrvakPluginApi.h"
#include "ui/DeviceTree.h"

class CDeviceJobRunner;
class CMainFrame;
class QMenu;
class QTreeWidgetItem;

// The device tree's context menu and every command behind it: adding transmitters, partitions,
// control panels, modules and the control-group bus; deleting; making a panel master; the
// device jobs; parameters; templates. The items depend on the kind of the clicked object and on
// the tree's selection. GUI thread only.
class CDeviceMenu : public CDeviceTreeCommands {
public:
    // The ids of the menu's items (the actions' object names are "cmd<id>").
    enum Command {
        kCmdAddTransmitter = 1,
        kCmdAddPartition = 2,
        kCmdDeleteTransmitter = 3,
        kCmdAddPanels = 4,
        kCmdDeletePartition = 5,
        kCmdDeletePanels = 6,
        kCmdAddCommands = 7,
        kCmdWriteBase = 8,
        kCmdReadBase = 9,
        kCmdMakeMaster = 10,
        kCmdWriteFirmware = 11,
        kCmdTransmitterParameters = 12,
        kCmdAddModule = 13,
        kCmdDeleteModule = 14,
        kCmdWriteInterface = 15,
        kCmdWriteControlGroup = 16,
        kCmdAddBus = 18,
        kCmdDeleteBus = 19,
        kCmdPartitionParameters = 121,
        kCmdRunPending = 2000,
        kCmdClearPending = 2001,
        kCmdLoadTemplate = 3000,
        kCmdSaveTemplate = 3001,
        kCmdActivateOutput = 4000,
        kCmdDeactivateOutput = 4001,
        kCmdPulseOutput = 4002,
        kCmdServiceInformation = 5000,
        kCmdLoadEventLog = 6000,
        kCmdClearEventLog = 6001,
        kCmdRestart = 7000,
    };
    // The device command codes the items send.
    enum DeviceCode : int32_t {
        kCodeWriteConfiguration = 27,
        kCodeReadConfiguration = 28,
        kCodeWriteOutputs = 35,
        kCodeOutputOn = 39,
        kCodeOutputOff = 40,
        kCodeOutputPulse = 41,
        kCodeRestart = 59,
        kCodeClearEvents = 65,
        kCodeServiceInformation = 90,
    };
    // The text of an item.
    static QString GetCommandText(int command);

    // The frame must outlive the menu; the jobs run through the frame's device helper.
    explicit CDeviceMenu(CMainFrame& frame);
    ~CDeviceMenu() override;

    // Where the device jobs go (null: the device helper's jobs again). Not owned.
    void SetJobRunner(CDeviceJobRunner* runner);

    // Builds the menu of an item (null: empty space) for the tree's current selection.
    std::unique_ptr<QMenu> BuildMenu(QTreeWidgetItem* item) const;
    // Carries out an item's command on the clicked item. Memory that runs out in a command is
    // told, and the tree then shows the objects as they are.
    void Execute(int command, QTreeWidgetItem* item);

    void OnContextMenu(QTreeWidgetItem* item, const QPoint& position) override;
    CDeviceObject* AddTransmitter() override;

private:
    struct NewDevice;

    // Runs a command; memory that runs out in it is logged and told, and the items of objects the
    // command removed before go from the tree (a new object that got no item is removed again by
    // the command itself). False then.
    template <typename Work>
    bool RunTellingLackOfMemory(Work&& work);
    void ExecuteCommand(int command, QTreeWidgetItem* item);

    // ---- Adding (DeviceMenuAdd.cpp) ----
    // The dialog of a new transmitter, then the transmitter with its first partition and panel.
    CDeviceObject* AddTransmitterByDialog();
    // Creates, saves and inserts one object under `parent` (null: at the root); null when the
    // type cannot be created.
    CDeviceObject* CreateDevice(const NewDevice& device, QTreeWidgetItem* parent,
                                QTreeWidgetItem** item);
    // The next free partition number and panel address of a transmitter; false (after the
    // message) when its interface is full.
    bool NextNumbers(CDeviceObject* transmitter, int32_t& partition, int32_t& address,
                     size_t& used) const;
    void AddPartition(QTreeWidgetItem* item, CDeviceObject* transmitter);
    void AddPanels(QTreeWidgetItem* item, CDeviceObject* partition);
    void AddModule(QTreeWidgetItem* item, CDeviceObject* transmitter);
    void AddBus(QTreeWidgetItem* item, CDeviceObject* transmitter);
    void Select(QTreeWidgetItem* item);

    // ---- Deleting and the master (DeviceMenu.cpp) ----
    void DeleteOne(QTreeWidgetItem* item, CDeviceObject* object, int command);
    void DeletePanels(QTreeWidgetItem* item, CDeviceObject* panel);
    void RemoveWithItem(QTreeWidgetItem* item, CDeviceObject* object);
    void MakeMaster(QTreeWidgetItem* item, CDeviceObject* panel);

    // ---- Jobs and parameters (DeviceMenuJobs.cpp) ----
    void AddCommands(CDeviceObject* object);
    void WriteBase(CDeviceObject* transmitter);
    void ReadBase(QTreeWidgetItem* item, CDeviceObject* transmitter);
    void WriteInterface(CDeviceObject* transmitter);
    void WriteControlGroup(CDeviceObject* transmitter);
    void ControlOutput(CDeviceObject* transmitter, int command);
    void ClearEventLog(CDeviceObject* transmitter);
    void WriteFirmware(CDeviceObject* object);
    void TransmitterParameters(CDeviceObject* transmitter);
    void PartitionParameters(CDeviceObject* partition);
    // Runs one command on the transmitter.
    void RunOne(CDeviceObject* transmitter, int32_t code, int32_t parameter);

    // ---- Templates (DeviceMenuTemplates.cpp) ----
    void LoadTemplate(QTreeWidgetItem* item, CDeviceObject* object);
    void SaveTemplate(CDeviceObject* object);
    // The names of the template files, without ".dvt".
    QStringList ListTemplates() const;
    std::string TemplatePath(const QString& name) const;

    QWidget* Owner() const;
    CDeviceJobRunner& Jobs() const;

    CMainFrame& frame_;
    CDeviceTree& tree_;
    CDeviceHelper& helper_;
    std::unique_ptr<CDeviceJobRunner> helperJobs_;
    CDeviceJobRunner* jobs_ = nullptr;
};
