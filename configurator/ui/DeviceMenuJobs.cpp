// The context menu's commands that run device jobs or edit an object's parameters.
#include <QDialog>
#include <QTreeWidgetItem>
#include <algorithm>

#include "base/CodeTables.h"
#include "base/Config.h"
#include "devices/DeviceHelper.h"
#include "ui/ActivateControlDlg.h"
#include "ui/ClearEventLogDlg.h"
#include "ui/DeviceJobRunner.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceParamDlg.h"
#include "ui/InsertCommandDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/PartitionParamDlg.h"

namespace {

// A transmitter with a control-group bus.
constexpr uint32_t kControlGroupFlag = 0x10000;

// One command entry addressed by the object's id; parameter defaults to 0 for commands that take
// none.
CommandEntry Entry(const CDeviceObject* object, int32_t code, int32_t parameter = 0) {
    return {object->GetObjectId(), code, parameter};
}

// One entry of a code for each object.
void AppendEach(std::vector<CommandEntry>& list, const std::vector<CDeviceObject*>& objects,
                int32_t code) {
    // Entries are appended in the objects' order, after whatever the list already holds.
    for (const CDeviceObject* object : objects) {
        list.push_back(Entry(object, code));
    }
}

}  // namespace

// Runs one command with its parameter against the transmitter as a single-entry job.
void CDeviceMenu::RunOne(CDeviceObject* transmitter, int32_t code, int32_t parameter) {
    Jobs().ExecuteCommands(transmitter, {Entry(transmitter, code, parameter)}, false, false);
}

// For a partition, refuses with a message unless one of its transmitter's panels carries
// kMasterFlag. The chosen codes then either run at once as one job in the dialog's order, or are
// each queued as a pending command on the object, as the dialog's execute choice says.
void CDeviceMenu::AddCommands(CDeviceObject* object) {
    if (object->GetKind() == kDeviceKindPar) {
        CDeviceObject* transmitter = helper_.GetMasterTransmitter(object);
        std::vector<CDeviceObject*> panels;
        helper_.CollectRelatedObjects(transmitter, kDeviceKindPkp, panels);
        const bool hasMaster = std::any_of(panels.begin(), panels.end(), [](CDeviceObject* p) {
            return (p->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0;
        });
        if (!hasMaster) {
            ShowMessage(Owner(), "Ошибка", "Не обнаружено Мастер устройство");
            return;
        }
    }
    std::vector<int32_t> codes;
    object->GetCommandCodes(0, codes);
    CInsertCommandDlg dialog(codes, Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (dialog.GetExecute()) {
        std::vector<CommandEntry> list;
        for (int32_t code : dialog.GetChosenCodes()) {
            list.push_back(Entry(object, code));
        }
        Jobs().ExecuteCommands(object, list, false, false);
        return;
    }
    for (int32_t code : dialog.GetChosenCodes()) {
        helper_.AddPendingCommand(object, code);
    }
}

void CDeviceMenu::WriteBase(CDeviceObject* transmitter) {
    // The job's order: the transmitter's configuration first, then each panel's, then the outputs
    // for transmitters with kControlGroupFlag.
    std::vector<CommandEntry> list{Entry(transmitter, kCodeWriteConfiguration)};
    std::vector<CDeviceObject*> panels;
    helper_.CollectRelatedObjects(transmitter, kDeviceKindPkp, panels);
    AppendEach(list, panels, kCodeWriteConfiguration);
    if ((transmitter->GetTypeFlags() & kControlGroupFlag) != 0) {
        list.push_back(Entry(transmitter, kCodeWriteOutputs));
    }
    Jobs().ExecuteCommands(transmitter, list, false, true);
}

void CDeviceMenu::ReadBase(QTreeWidgetItem* item, CDeviceObject* transmitter) {
    // The id is kept because the pointer and item are looked up again after the job rather than
    // reused.
    const int32_t objectId = transmitter->GetObjectId();
    Jobs().ExecuteCommands(transmitter, {Entry(transmitter, kCodeReadConfiguration)}, false, true);
    // The answer may have created, changed or removed partitions, panels and modules: the
    // transmitter's subtree is built anew whatever the result.
    transmitter = helper_.FindObject(objectId);
    item = tree_.FindItem(nullptr, objectId);
    // If either the object or its item is gone, the tree is left as it is.
    if (item == nullptr || transmitter == nullptr) {
        return;
    }
    // Children are deleted from the last one so the remaining indices stay valid. The subtree is
    // then rebuilt from the stored objects.
    while (item->childCount() > 0) {
        tree_.DeleteDeviceItem(item->child(item->childCount() - 1));
    }
    tree_.AddTransmitterChildren(item, transmitter);
}

// The same entries as WriteBase without the outputs entry, and the last ExecuteCommands argument
// is false.
void CDeviceMenu::WriteInterface(CDeviceObject* transmitter) {
    std::vector<CommandEntry> list{Entry(transmitter, kCodeWriteConfiguration)};
    std::vector<CDeviceObject*> panels;
    helper_.CollectRelatedObjects(transmitter, kDeviceKindPkp, panels);
    AppendEach(list, panels, kCodeWriteConfiguration);
    Jobs().ExecuteCommands(transmitter, list, false, false);
}

// Outputs are written to the transmitter first, then to each panel that CollectPanelsWithOutputs
// returns.
void CDeviceMenu::WriteControlGroup(CDeviceObject* transmitter) {
    std::vector<CommandEntry> list{Entry(transmitter, kCodeWriteOutputs)};
    std::vector<CDeviceObject*> panels;
    helper_.CollectPanelsWithOutputs(transmitter, panels);
    AppendEach(list, panels, kCodeWriteOutputs);
    Jobs().ExecuteCommands(transmitter, list, false, false);
}

void CDeviceMenu::ControlOutput(CDeviceObject* transmitter, int command) {
    CActivateControlDlg dialog("1", Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Activate and deactivate map to on and off, and any other command value gives a pulse. The
    // dialog starts at output 1, and the leading number of its text becomes the parameter.
    const int32_t code = command == kCmdActivateOutput     ? kCodeOutputOn
                         : command == kCmdDeactivateOutput ? kCodeOutputOff
                                                           : kCodeOutputPulse;
    RunOne(transmitter, code, LeadingInt(dialog.GetOutput().toStdString()));
}

void CDeviceMenu::ClearEventLog(CDeviceObject* transmitter) {
    CClearEventLogDlg dialog(Owner());
    if (dialog.exec() == QDialog::Accepted) {
        // The chosen bank is the clear command's parameter.
        RunOne(transmitter, kCodeClearEvents, dialog.GetBank());
    }
}

void CDeviceMenu::WriteFirmware(CDeviceObject* object) {
    CLoadSoftDlg dialog("", false, Owner());
    if (dialog.exec() == QDialog::Accepted) {
        Jobs().UploadFirmware(object, dialog.GetFile().toStdString(), dialog.GetContinuous());
    }
}

void CDeviceMenu::TransmitterParameters(CDeviceObject* transmitter) {
    CDeviceParamDlg dialog({QString::fromStdString(transmitter->GetName()),
                            QString::fromStdString(transmitter->GetPhoneNumber()),
                            QString::fromStdString(transmitter->GetPassword())},
                           Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CDeviceParamDlg::Fields& fields = dialog.GetFields();
    // Phone and password are written as config values and the name through SetName. The object is
    // saved, and only then is its tree item updated.
    transmitter->SetConfigValue(CDeviceObject::kPhoneNumberKey, fields.phoneNumber.toStdString());
    transmitter->SetConfigValue(CDeviceObject::kPasswordKey, fields.password.toStdString());
    transmitter->SetName(fields.name.toStdString());
    helper_.SaveObject(transmitter);
    tree_.UpdateDeviceItem(transmitter->GetObjectId());
}

void CDeviceMenu::PartitionParameters(CDeviceObject* partition) {
    CPartitionParamDlg dialog(QString::fromStdString(partition->GetName()), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Only the name changes; it is saved before the tree item is updated.
    partition->SetName(dialog.GetName().toStdString());
    helper_.SaveObject(partition);
    tree_.UpdateDeviceItem(partition->GetObjectId());
}
