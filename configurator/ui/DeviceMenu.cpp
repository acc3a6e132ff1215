// The device tree's context menu: which items it offers, and the commands that delete objects
// and make a control panel master.
#include "ui/DeviceMenu.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <cerrno>
#include <new>

#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceJobRunner.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"

namespace {

// A partition whose panels can be made master.
constexpr uint32_t kMasterPanelsFlag = 0x20000;

// Built once on first use. Several delete commands share the text "Удалить", so the command id,
// not the text, tells them apart.
const QHash<int, QString>& CommandTexts() {
    static const QHash<int, QString> texts = {
        {CDeviceMenu::kCmdAddTransmitter, "Добавить СПИ"},
        {CDeviceMenu::kCmdAddPartition, "Добавить раздел"},
        {CDeviceMenu::kCmdDeleteTransmitter, "Удалить"},
        {CDeviceMenu::kCmdAddPanels, "Добавить ПКП"},
        {CDeviceMenu::kCmdDeletePartition, "Удалить"},
        {CDeviceMenu::kCmdDeletePanels, "Удалить"},
        {CDeviceMenu::kCmdAddCommands, "Добавить команду"},
        {CDeviceMenu::kCmdWriteBase, "Записать базу"},
        {CDeviceMenu::kCmdReadBase, "Прочитать базу"},
        {CDeviceMenu::kCmdMakeMaster, "Сделать мастером"},
        {CDeviceMenu::kCmdWriteFirmware, "Записать ПО"},
        {CDeviceMenu::kCmdTransmitterParameters, "Параметры"},
        {CDeviceMenu::kCmdAddModule, "Добавить устройство расширения"},
        {CDeviceMenu::kCmdDeleteModule, "Удалить"},
        {CDeviceMenu::kCmdWriteInterface, "Записать конфигурацию интерфейса"},
        {CDeviceMenu::kCmdWriteControlGroup, "Записать группу управления"},
        {CDeviceMenu::kCmdAddBus, "Добавить группу управления"},
        {CDeviceMenu::kCmdDeleteBus, "Удалить"},
        {CDeviceMenu::kCmdPartitionParameters, "Параметры"},
        {CDeviceMenu::kCmdRunPending, "Выполнить"},
        {CDeviceMenu::kCmdClearPending, "Очистить список"},
        {CDeviceMenu::kCmdLoadTemplate, "Загрузить из шаблона"},
        {CDeviceMenu::kCmdSaveTemplate, "Сохранить как шаблон"},
        {CDeviceMenu::kCmdActivateOutput, "Активировать выход управления"},
        {CDeviceMenu::kCmdDeactivateOutput, "Деактивировать выход управления"},
        {CDeviceMenu::kCmdPulseOutput, "Импульс выхода управления"},
        {CDeviceMenu::kCmdServiceInformation, "Активировать сервисную информацию"},
        {CDeviceMenu::kCmdLoadEventLog, "Загрузить журнал событий"},
        {CDeviceMenu::kCmdClearEventLog, "Очистить журнал событий"},
        {CDeviceMenu::kCmdRestart, "Рестарт устройства"},
    };
    return texts;
}

QAction* AddItem(QMenu* menu, int command) {
    // An id missing from the table gets an empty text.
    QAction* action = menu->addAction(CDeviceMenu::GetCommandText(command));
    action->setObjectName(QString("cmd%1").arg(command));
    // OnContextMenu reads this id back from the action's data to learn which command was chosen.
    action->setData(command);
    return action;
}

void AddItems(QMenu* menu, std::initializer_list<int> commands) {
    for (int command : commands) {
        // 0 marks a separator, which is why no command id may be 0.
        if (command == 0) {
            menu->addSeparator();
        } else {
            AddItem(menu, command);
        }
    }
}

bool IsMaster(const CDeviceObject* object) {
    return (object->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0;
}

}  // namespace

QString CDeviceMenu::GetCommandText(int command) {
    return CommandTexts().value(command);
}

// The default runner is owned here and jobs_ starts on it; SetJobRunner can point jobs_ elsewhere
// while ownership of the default stays here.
CDeviceMenu::CDeviceMenu(CMainFrame& frame)
    : frame_(frame),
      tree_(*frame.GetTree()),
      helper_(frame.GetDeviceHelper()),
      helperJobs_(std::make_unique<CHelperJobRunner>(helper_, frame.GetUserInterface())),
      jobs_(helperJobs_.get()) {}

CDeviceMenu::~CDeviceMenu() = default;

void CDeviceMenu::SetJobRunner(CDeviceJobRunner* runner) {
    // A runner set here is not owned and must outlive its use; null goes back to the owned
    // default.
    jobs_ = runner != nullptr ? runner : helperJobs_.get();
}

CDeviceJobRunner& CDeviceMenu::Jobs() const {
    return *jobs_;
}

QWidget* CDeviceMenu::Owner() const {
    return &frame_;
}

std::unique_ptr<QMenu> CDeviceMenu::BuildMenu(QTreeWidgetItem* item) const {
    auto menu = std::make_unique<QMenu>(&tree_);
    menu->setObjectName("deviceMenu");
    // A click on empty space, or on an item with no object, offers only a new transmitter.
    CDeviceObject* object = item != nullptr ? tree_.GetItemObject(item) : nullptr;
    if (object == nullptr) {
        AddItem(menu.get(), kCmdAddTransmitter);
        return menu;
    }
    const QList<QTreeWidgetItem*> selected = tree_.GetSelectedItems();
    const int kind = object->GetKind();
    if (kind == kDeviceKindPar) {
        AddItems(menu.get(), {kCmdAddPanels, 0, kCmdPartitionParameters});
    } else if (kind == kDeviceKindPkp && !IsMaster(object)) {
        CDeviceObject* owner = helper_.FindAddressOwner(object->GetPID(), object->GetPartition());
        if (owner != nullptr && (owner->GetTypeFlags() & kMasterPanelsFlag) != 0) {
            AddItem(menu.get(), kCmdMakeMaster);
        }
    } else if (kind == kDeviceKindSpi) {
        AddItems(menu.get(), {kCmdAddPartition,
                              kCmdAddModule,
                              kCmdAddBus,
                              0,
                              kCmdWriteBase,
                              kCmdReadBase,
                              0,
                              kCmdWriteInterface,
                              0,
                              kCmdWriteControlGroup,
                              0,
                              kCmdActivateOutput,
                              kCmdDeactivateOutput,
                              kCmdPulseOutput,
                              0,
                              kCmdLoadEventLog,
                              kCmdClearEventLog,
                              0,
                              kCmdRestart,
                              0,
                              kCmdServiceInformation,
                              0,
                              kCmdWriteFirmware,
                              0,
                              kCmdTransmitterParameters,
                              0});
    }
    // Every kind but the bus can have commands added.
    if (kind != kDeviceKindBus) {
        AddItem(menu.get(), kCmdAddCommands);
    }
    if (kind == kDeviceKindSpi) {
        QMenu* pending = menu->addMenu("Команды для выполнения");
        pending->setObjectName("pendingMenu");
        // Both pending items stay in the submenu but are disabled while the transmitter has no
        // pending commands.
        const bool any = !object->GetPendingCommands().empty();
        AddItem(pending, kCmdRunPending)->setEnabled(any);
        AddItem(pending, kCmdClearPending)->setEnabled(any);
    }
    if (kind == kDeviceKindSpi || kind == kDeviceKindPar || kind == kDeviceKindPkp) {
        QMenu* templates = menu->addMenu("Шаблоны");
        templates->setObjectName("templateMenu");
        AddItems(templates, {kCmdLoadTemplate, kCmdSaveTemplate});
    }
    menu->addSeparator();
    // Single deletes are offered only for a one-item selection, so a multi-selection never deletes
    // a transmitter, partition, module or bus.
    const bool one = selected.size() == 1;
    switch (kind) {
        case kDeviceKindSpi:
        case kDeviceKindPar:
        case kDeviceKindExt:
        case kDeviceKindBus:
            if (one) {
                // Indexed by the kind value in the order SPI, PAR, EXT, PKP, BUS. The 0 in the
                // panel's slot is never read, because panels take the case below.
                const int remove[] = {kCmdDeleteTransmitter, kCmdDeletePartition, kCmdDeleteModule,
                                      0, kCmdDeleteBus};
                AddItem(menu.get(), remove[kind]);
            }
            break;
        case kDeviceKindPkp: {
            AddItems(menu.get(), {kCmdWriteFirmware, 0});
            bool allPanels = true;
            // A selection made only of panels, or just the clicked item, may be deleted together;
            // one non-panel in a larger selection withdraws the item.
            for (QTreeWidgetItem* chosen : selected) {
                allPanels = allPanels && CDeviceTree::GetItemKind(chosen) == kDeviceKindPkp;
            }
            if (one || allPanels) {
                AddItem(menu.get(), kCmdDeletePanels);
            }
            break;
        }
        default:
            break;
    }
    return menu;
}

void CDeviceMenu::OnContextMenu(QTreeWidgetItem* item, const QPoint& position) {
    std::unique_ptr<QMenu> menu = BuildMenu(item);
    QAction* chosen = menu->exec(position);
    // Closing the menu without a choice gives command 0, which runs nothing.
    const int command = chosen != nullptr ? chosen->data().toInt() : 0;
    // The menu is freed before the command runs, because the command may open dialogs or delete
    // tree items.
    menu.reset();
    if (command != 0) {
        Execute(command, item);
    }
}

template <typename Work>
bool CDeviceMenu::RunTellingLackOfMemory(Work&& work) {
    // Only std::bad_alloc is caught; any other exception leaves through the caller.
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        // Told below, once the exception has given back what it held.
    }
    // Logged with ENOMEM as the error code.
    helper_.GetConnector().LogSystemError("Cannot carry out a command of the device tree", ENOMEM);
    // The pages are closed before the items of removed objects leave the tree, in the same order
    // RemoveWithItem uses.
    frame_.ShowDevicePages(nullptr);
    // Memory is short: the tree only loses items here, it is not built anew.
    tree_.DeleteItemsOfRemovedObjects();
    ShowMessage(Owner(), "Ошибка", "Не удалось выполнить команду: недостаточно памяти.",
                QMessageBox::Critical);
    return false;
}

void CDeviceMenu::Execute(int command, QTreeWidgetItem* item) {
    RunTellingLackOfMemory([&] { ExecuteCommand(command, item); });
}

CDeviceObject* CDeviceMenu::AddTransmitter() {
    CDeviceObject* transmitter = nullptr;
    // Returns null both when the dialog makes no transmitter and when memory runs out during it.
    return RunTellingLackOfMemory([&] { transmitter = AddTransmitterByDialog(); }) ? transmitter
                                                                                   : nullptr;
}

void CDeviceMenu::ExecuteCommand(int command, QTreeWidgetItem* item) {
    if (command == kCmdAddTransmitter) {
        // Adding a transmitter needs no clicked item; the new transmitter's item is looked up at
        // the root and selected.
        if (CDeviceObject* transmitter = AddTransmitterByDialog()) {
            Select(tree_.FindItem(nullptr, transmitter->GetObjectId()));
        }
        return;
    }
    // Every other command needs the clicked item's object; without one, the command does nothing.
    CDeviceObject* object = tree_.GetItemObject(item);
    if (object == nullptr) {
        return;
    }
    switch (command) {
        case kCmdAddPartition:
            AddPartition(item, object);
            break;
        case kCmdAddPanels:
            AddPanels(item, object);
            break;
        case kCmdAddModule:
            AddModule(item, object);
            break;
        case kCmdAddBus:
            AddBus(item, object);
            break;
        case kCmdDeleteTransmitter:
        case kCmdDeletePartition:
        case kCmdDeleteModule:
        case kCmdDeleteBus:
            DeleteOne(item, object, command);
            break;
        case kCmdDeletePanels:
            DeletePanels(item, object);
            break;
        case kCmdMakeMaster:
            MakeMaster(item, object);
            break;
        case kCmdAddCommands:
            AddCommands(object);
            break;
        case kCmdWriteBase:
            WriteBase(object);
            break;
        case kCmdReadBase:
            ReadBase(item, object);
            break;
        case kCmdWriteInterface:
            WriteInterface(object);
            break;
        case kCmdWriteControlGroup:
            WriteControlGroup(object);
            break;
        case kCmdActivateOutput:
        case kCmdDeactivateOutput:
        case kCmdPulseOutput:
            ControlOutput(object, command);
            break;
        case kCmdServiceInformation:
            RunOne(object, kCodeServiceInformation, 0);
            break;
        case kCmdRestart:
            RunOne(object, kCodeRestart, 0);
            break;
        case kCmdLoadEventLog:
            // Event log download and pending commands go through the job runner, so a runner set
            // with SetJobRunner receives them.
            Jobs().DownloadEventLog(object);
            break;
        case kCmdClearEventLog:
            ClearEventLog(object);
            break;
        case kCmdWriteFirmware:
            WriteFirmware(object);
            break;
        case kCmdTransmitterParameters:
            TransmitterParameters(object);
            break;
        case kCmdPartitionParameters:
            PartitionParameters(object);
            break;
        case kCmdRunPending:
            Jobs().RunPendingCommands(object);
            break;
        case kCmdClearPending:
            // The pending list is cleared directly on the object, without a device job.
            object->ClearPendingCommands();
            break;
        case kCmdLoadTemplate:
            LoadTemplate(item, object);
            break;
        case kCmdSaveTemplate:
            SaveTemplate(object);
            break;
        default:
            break;
    }
}

// ---- Deleting ----

void CDeviceMenu::RemoveWithItem(QTreeWidgetItem* item, CDeviceObject* object) {
    // The pages go before the object that shows them.
    frame_.ShowDevicePages(nullptr);
    // The object's subtree is removed before the object itself, and the tree item goes last.
    helper_.RemoveObjectTree(object, false);
    helper_.RemoveObject(object);
    tree_.DeleteDeviceItem(item);
}

void CDeviceMenu::DeleteOne(QTreeWidgetItem* item, CDeviceObject* object, int command) {
    // Only the bus gets its own confirmation text; the other single-delete kinds share one.
    const QString text = command == kCmdDeleteBus ? "Группа управления будет удалена. Продолжить?"
                                                  : "Устройство будет удалено. Продолжить?";
    if (AskYesNo(Owner(), "Удаление", text)) {
        RemoveWithItem(item, object);
    }
}

void CDeviceMenu::DeletePanels(QTreeWidgetItem* item, CDeviceObject* panel) {
    const QList<QTreeWidgetItem*> selected = tree_.GetSelectedItems();
    // With one panel selected, or none, a master panel is refused before any question is asked.
    if (selected.size() <= 1) {
        if (IsMaster(panel)) {
            ShowMessage(Owner(), "Удаление", "Невозможно удалить мастер устройство");
            return;
        }
        if (AskYesNo(Owner(), "Удаление", "Устройство будет удалено. Продолжить?")) {
            RemoveWithItem(item, panel);
        }
        return;
    }
    if (!AskYesNo(Owner(), "Удаление", "Устройства будут удалены. Продолжить?")) {
        return;
    }
    // One question covers the whole selection; items that are not panels, or are master panels,
    // are skipped without a message.
    for (QTreeWidgetItem* chosen : selected) {
        CDeviceObject* object = tree_.GetItemObject(chosen);
        if (object != nullptr && object->GetKind() == kDeviceKindPkp && !IsMaster(object)) {
            RemoveWithItem(chosen, object);
        }
    }
    // The pages are cleared once more after the loop, which also covers the case where no panel
    // was removed.
    frame_.ShowDevicePages(nullptr);
}

// ---- The master panel ----

void CDeviceMenu::MakeMaster(QTreeWidgetItem* /*item*/, CDeviceObject* panel) {
    // The current master of the same PID and partition loses its flag, and is saved and redrawn,
    // before the clicked panel gets the flag, so afterwards the old master no longer carries it.
    if (CDeviceObject* master = helper_.FindMasterPanel(panel->GetPID(), panel->GetPartition())) {
        master->ModifyDeviceFlags(0, CDeviceObject::kMasterFlag);
        helper_.SaveObject(master);
        tree_.UpdateDeviceItem(master->GetObjectId());
    }
    // The panel is saved and its tree item redrawn from the new flags.
    panel->ModifyDeviceFlags(CDeviceObject::kMasterFlag, 0);
    helper_.SaveObject(panel);
    tree_.UpdateDeviceItem(panel->GetObjectId());
}
