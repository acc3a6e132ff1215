// The context menu's commands that add objects: a transmitter with its first partition and
// panel, a partition with its panel, control panels, an extension module, the control-group bus.
#include <QTreeWidgetItem>
#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>

#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceMenu.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"

namespace {

// A transmitter's interface holds at most this many panels and modules.
constexpr size_t kMaxInterfaceDevices = 16;
// Panel and module addresses lie below this.
constexpr int32_t kAddressLimit = 128;
// A transmitter with a control-group bus.
constexpr uint32_t kControlGroupFlag = 0x10000;
// Type id of the control-group bus object that AddBus creates. Unlike other additions, it is not
// taken from a type list.
constexpr const char* kBusTypeId = "BUS.CONTROL";

// Shown by NextNumbers when a transmitter already has kMaxInterfaceDevices panels and modules.
const char* const kInterfaceFull = "Количество устройств на интерфейсе не может быть больше 16";
// Shown when a panel already sits at the requested address: by AddPartition, and by AddPanels when
// a single panel is asked for.
const char* const kPanelExists = "ПКП с таким адресом уже существует";

// A new object of the type, or null when its plug-in refuses. Memory that runs out for it (in the
// program or in the plug-in) leaves nothing of it, is logged and ends the command, which tells
// it (CDeviceMenu::Execute).
CDeviceObject* NewObject(CDeviceHelper& helper, const std::string& typeId) {
    // A null result from the plug-in is passed through, and both callers here test it before use.
    try {
        return helper.CreateObject(-1, typeId, nullptr);
    } catch (const std::bad_alloc&) {
        helper.GetConnector().LogSystemError("Cannot create an object of " + typeId, ENOMEM);
        // The same bad_alloc is rethrown after logging, so the command stops rather than going on
        // without the object.
        throw;
    }
}

// Runs `setUp` on an object just made. Memory that runs out in it removes the object again, so
// that none stays half set up in the store and shown nowhere, and goes on to the caller.
template <typename SetUp>
auto SetUpOrRemove(CDeviceHelper& helper, CDeviceObject* object, SetUp&& setUp) {
    // Returns whatever setUp returns, which lets AddModule read a value out of the object through
    // this guard.
    try {
        return setUp();
    } catch (const std::bad_alloc&) {
        // The object leaves the helper's store before the exception moves on, so the caller must
        // not use the pointer afterwards.
        helper.RemoveObject(object);
        throw;
    }
}

}  // namespace

// What a new object gets written into its configuration.
struct CDeviceMenu::NewDevice {
    // An empty typeId makes CreateDevice create nothing.
    std::string typeId = {};
    // When set, this is written as the DeviceID config value and pid is not applied; only
    // transmitters use it here.
    std::optional<int32_t> deviceId = {};
    int32_t pid = -1;
    int32_t address = 0;
    // Left unset, SetPartition is not called.
    std::optional<int32_t> partition = {};
    // Control panels: the master flag, and the query after creation.
    std::optional<bool> master = {};
};

// Creates, configures, saves and shows one object, and inserts its tree item under parent, or at
// top level when parent is null. *item is cleared first and set only at the end of the guarded
// steps, so it is null whenever null is returned. Callers can pass *item as the parent of the next
// CreateDevice.
CDeviceObject* CDeviceMenu::CreateDevice(const NewDevice& device, QTreeWidgetItem* parent,
                                         QTreeWidgetItem** item) {
    *item = nullptr;
    if (device.typeId.empty()) {
        return nullptr;
    }
    CDeviceObject* object = NewObject(helper_, device.typeId);
    if (object == nullptr) {
        return nullptr;
    }
    SetUpOrRemove(helper_, object, [&] {
        if (device.deviceId.has_value()) {
            object->SetConfigValue(CDeviceObject::kDeviceIdKey, std::to_string(*device.deviceId));
        } else {
            object->SetPID(device.pid);
        }
        object->SetAddress(device.address);
        if (device.partition.has_value()) {
            object->SetPartition(*device.partition);
        }
        if (device.master.has_value()) {
            const int32_t flag = CDeviceObject::kMasterFlag;
            // The master flag goes in ModifyDeviceFlags' first argument when master is true and in
            // its second when master is false. PostCreateQuery runs only for objects with a master
            // value, which here are control panels.
            object->ModifyDeviceFlags(*device.master ? flag : 0, *device.master ? 0 : flag);
            object->PostCreateQuery();
        }
        // Saving runs inside the guard, so a memory failure while refreshing or inserting still
        // removes the saved object.
        helper_.SaveObject(object);
        helper_.RefreshServerStatus(object);
        *item = tree_.InsertDeviceItem(parent, object);
        // Expanding the parent keeps the new item visible.
        if (parent != nullptr) {
            parent->setExpanded(true);
        }
    });
    return object;
}

// A null item, as left by a failed creation, leaves the selection unchanged.
void CDeviceMenu::Select(QTreeWidgetItem* item) {
    if (item != nullptr) {
        tree_.SelectOnly(item, false);
    }
}

// Builds a transmitter of a type chosen in the dialog, then its first partition and that
// partition's master panel. Each child's type is derived from its parent's type by GetChildTypeId.
// The number the user enters is the transmitter's DeviceID and the pid of both children. The
// transmitter is returned even when the partition or panel could not be made.
CDeviceObject* CDeviceMenu::AddTransmitterByDialog() {
    CCreateDeviceDlg::Fields fields;
    fields.mode = CCreateDeviceDlg::kModeTransmitter;
    helper_.ListDeviceTypes(fields.typeIds, fields.names, kDeviceKindSpi, nullptr);
    CCreateDeviceDlg dialog(std::move(fields), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return nullptr;
    }
    const CCreateDeviceDlg::Fields& chosen = dialog.GetFields();
    // A number that any object already uses as its DeviceID is refused before anything is created.
    if (helper_.FindObjectByDeviceID(chosen.number) != nullptr) {
        ShowMessage(Owner(), "", "СПИ с таким номером уже существует");
        return nullptr;
    }
    QTreeWidgetItem* item = nullptr;
    CDeviceObject* transmitter =
        CreateDevice({.typeId = chosen.chosenTypeId, .deviceId = chosen.number}, nullptr, &item);
    if (transmitter == nullptr) {
        return nullptr;
    }
    const std::string partitionType = CDeviceHelper::GetChildTypeId(chosen.chosenTypeId);
    QTreeWidgetItem* partitionItem = nullptr;
    CDeviceObject* partition =
        CreateDevice({.typeId = partitionType, .pid = chosen.number}, item, &partitionItem);
    if (partition != nullptr) {
        QTreeWidgetItem* panelItem = nullptr;
        CreateDevice({.typeId = CDeviceHelper::GetChildTypeId(partitionType),
                      .pid = chosen.number,
                      .address = partition->GetAddress(),
                      .partition = 0,
                      .master = true},
                     partitionItem, &panelItem);
    }
    return transmitter;
}

// Proposes the next partition number and panel or module address for a transmitter, and counts its
// panels and modules. For example, partitions {0, 2} give 3. Addresses {3, 7, 130} give address 8,
// because values from kAddressLimit up are skipped when finding the largest but still count in
// used (3). With no partitions or addresses, both results are 0. Returns false after a message
// once 16 are used; the out-values are set either way.
bool CDeviceMenu::NextNumbers(CDeviceObject* transmitter, int32_t& partition, int32_t& address,
                              size_t& used) const {
    std::vector<int32_t> numbers;
    helper_.CollectPartitionNumbers(transmitter, numbers);
    partition = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    std::vector<int32_t> addresses;
    helper_.CollectPanelAndModuleAddresses(transmitter, addresses);
    int32_t largest = -1;
    for (int32_t value : addresses) {
        if (value < kAddressLimit) {
            largest = std::max(largest, value);
        }
    }
    address = largest + 1;
    used = addresses.size();
    if (used >= kMaxInterfaceDevices) {
        ShowMessage(Owner(), "", kInterfaceFull);
        return false;
    }
    return true;
}

// The dialog is prefilled with the proposals from NextNumbers. Its number becomes the partition's
// address, and its address becomes the master panel's address. Both are checked for clashes under
// this transmitter before anything is created. If the panel fails, the partition stays and the
// selection falls back to it.
void CDeviceMenu::AddPartition(QTreeWidgetItem* item, CDeviceObject* transmitter) {
    int32_t number = 0;
    int32_t address = 0;
    size_t used = 0;
    if (!NextNumbers(transmitter, number, address, used)) {
        return;
    }
    CCreateDeviceDlg::Fields fields;
    fields.mode = CCreateDeviceDlg::kModePartition;
    fields.number = number;
    fields.address = address;
    std::vector<std::string> allowed;
    transmitter->GetFamilyNames(allowed);
    helper_.ListDeviceTypes(fields.typeIds, fields.names, kDeviceKindPar, &allowed);
    CCreateDeviceDlg dialog(std::move(fields), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CCreateDeviceDlg::Fields& chosen = dialog.GetFields();
    const int32_t pid = transmitter->GetDeviceID();
    // Partitions are looked up by their number, used as an address under the transmitter's
    // DeviceID.
    if (helper_.FindAddressOwner(pid, chosen.number) != nullptr) {
        ShowMessage(Owner(), "", "Раздел с таким номером уже существует");
        return;
    }
    if (helper_.FindChild(pid, chosen.address, kDeviceKindPkp) != nullptr) {
        ShowMessage(Owner(), "", kPanelExists);
        return;
    }
    QTreeWidgetItem* partitionItem = nullptr;
    if (CreateDevice({.typeId = chosen.chosenTypeId, .pid = pid, .address = chosen.number}, item,
                     &partitionItem) == nullptr) {
        return;
    }
    QTreeWidgetItem* panelItem = nullptr;
    CreateDevice({.typeId = CDeviceHelper::GetChildTypeId(chosen.chosenTypeId),
                  .pid = pid,
                  .address = chosen.address,
                  .partition = chosen.number,
                  .master = true},
                 partitionItem, &panelItem);
    Select(panelItem != nullptr ? panelItem : partitionItem);
}

// Creates up to the chosen count of panels at free addresses, counting up from the address the
// user gives. The dialog's maxCount is what remains of the 16-device limit: for example, 10 in use
// allows 6.
void CDeviceMenu::AddPanels(QTreeWidgetItem* item, CDeviceObject* partition) {
    CDeviceObject* transmitter = helper_.GetMasterTransmitter(partition);
    int32_t number = 0;
    int32_t address = 0;
    size_t used = 0;
    // A partition without a master transmitter ends the command with no message.
    if (transmitter == nullptr || !NextNumbers(transmitter, number, address, used)) {
        return;
    }
    CCreateDeviceDlg::Fields fields;
    fields.mode = CCreateDeviceDlg::kModePanel;
    fields.number = address;
    fields.maxCount = static_cast<int>(kMaxInterfaceDevices - used);
    std::vector<std::string> allowed;
    partition->GetFamilyNames(allowed);
    helper_.ListDeviceTypes(fields.typeIds, fields.names, kDeviceKindPkp, &allowed);
    CCreateDeviceDlg dialog(std::move(fields), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CCreateDeviceDlg::Fields& chosen = dialog.GetFields();
    const int32_t pid = transmitter->GetDeviceID();
    int created = 0;
    QTreeWidgetItem* last = nullptr;
    // Occupied addresses are skipped, and the search stops at kAddressLimit. For example, a count
    // of 3 from address 5 with 6 taken creates panels at 5, 7 and 8. A single panel asked for at
    // an occupied address stops with a message instead.
    for (int32_t next = chosen.number; next < kAddressLimit && created < chosen.count; ++next) {
        if (helper_.FindChild(pid, next, kDeviceKindPkp) != nullptr) {
            if (chosen.count == 1) {
                ShowMessage(Owner(), "", kPanelExists);
                return;
            }
            continue;
        }
        QTreeWidgetItem* panelItem = nullptr;
        // The panel's pid comes from the partition, and its partition number is the partition's
        // address. A refused creation is not counted, so the loop moves on to the next address.
        if (CreateDevice({.typeId = chosen.chosenTypeId,
                          .pid = partition->GetPID(),
                          .address = next,
                          .partition = partition->GetAddress(),
                          .master = chosen.master},
                         item, &panelItem) != nullptr) {
            ++created;
            last = panelItem;
        }
    }
    // Only multi-panel requests report a shortfall, for example 2 of 3 when addresses ran out. The
    // last created panel, if any, is selected.
    if (chosen.count > 1 && created < chosen.count) {
        ShowMessage(Owner(), "Создание ПКП",
                    QString("Было создано %1 устройств из %2").arg(created).arg(chosen.count));
    }
    Select(last);
}

void CDeviceMenu::AddModule(QTreeWidgetItem* item, CDeviceObject* transmitter) {
    CCreateDeviceDlg::Fields fields;
    fields.mode = CCreateDeviceDlg::kModeModule;
    fields.number = kAddressLimit;
    std::vector<std::string> allowed;
    transmitter->GetFamilyNames(allowed);
    helper_.ListDeviceTypes(fields.typeIds, fields.names, kDeviceKindExt, &allowed);
    CCreateDeviceDlg dialog(std::move(fields), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const std::string typeId = dialog.GetFields().chosenTypeId;
    // The module's address is what its plug-in gives a new object.
    CDeviceObject* scratch = NewObject(helper_, typeId);
    if (scratch == nullptr) {
        return;
    }
    // A throwaway object of the chosen type exists only to read its logical address. It is removed
    // before the real module is made, so the clash check can run first.
    const int32_t address =
        SetUpOrRemove(helper_, scratch, [scratch] { return scratch->GetLogicalAddress(); });
    // The object's tree is removed first, then the object itself.
    helper_.RemoveObjectTree(scratch, false);
    helper_.RemoveObject(scratch);
    const int32_t pid = transmitter->GetDeviceID();
    // Only another extension module at the same address under this transmitter counts as a clash.
    if (helper_.FindChild(pid, address, kDeviceKindExt) != nullptr) {
        ShowMessage(Owner(), "", "Устройство с таким адресом уже существует");
        return;
    }
    QTreeWidgetItem* moduleItem = nullptr;
    CreateDevice({.typeId = typeId, .pid = pid, .address = address}, item, &moduleItem);
    Select(moduleItem);
}

// A transmitter can have at most one bus. An existing bus, or a transmitter type without
// kControlGroupFlag, is refused with a message. The bus gets the transmitter's DeviceID as pid and
// address 0.
void CDeviceMenu::AddBus(QTreeWidgetItem* item, CDeviceObject* transmitter) {
    std::vector<CDeviceObject*> buses;
    helper_.CollectRelatedObjects(transmitter, kDeviceKindBus, buses);
    if (!buses.empty()) {
        ShowMessage(Owner(), "", "У устройства уже существует группа управления");
        return;
    }
    if ((transmitter->GetTypeFlags() & kControlGroupFlag) == 0) {
        ShowMessage(Owner(), "", "У устройства не может быть группы управления");
        return;
    }
    QTreeWidgetItem* busItem = nullptr;
    CreateDevice({.typeId = kBusTypeId, .pid = transmitter->GetDeviceID()}, item, &busItem);
    Select(busItem);
}
