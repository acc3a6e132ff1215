// The context menu's device jobs and parameter commands on the real main window, with the jobs
// recorded: the command lists each item builds, and what its dialog asks.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "MenuTest.h"
#include "base/CodeTables.h"
#include "ui/ActivateControlDlg.h"
#include "ui/ClearEventLogDlg.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceParamDlg.h"
#include "ui/InsertCommandDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/PartitionParamDlg.h"

namespace {

using uitest::MenuTest;
using Entries = std::vector<std::tuple<int, int, int>>;

// Flattens each CommandEntry into an (objectId, code, parameter) tuple so whole command lists
// compare with one EXPECT_EQ and print readably when they differ; order is kept, and an empty
// input gives an empty list.
Entries EntriesOf(const std::vector<CommandEntry>& commands) {
    Entries entries;
    for (const CommandEntry& entry : commands) {
        entries.emplace_back(entry.objectId, entry.code, entry.parameter);
    }
    return entries;
}

// Every item here must record exactly one "commands" job aimed at transmitter 1, with no
// close-when-done. The follow-up flag is set only for writing and reading the base; for instance,
// writing the base sends code 27 to the transmitter and then to panels 3 and 4, and ends with code
// 35 to the transmitter alone.
TEST_F(MenuTest, TransmitterItemsBuildTheirCommandLists) {
    StartWith(uitest::kSampleTree);
    // Sample tree: transmitter 1 with panels 3 and 4; its type has a control-group bus.
    const struct {
        int command;
        Entries entries;
        bool followUp;
    } cases[] = {
        {CDeviceMenu::kCmdWriteBase, {{1, 27, 0}, {3, 27, 0}, {4, 27, 0}, {1, 35, 0}}, true},
        {CDeviceMenu::kCmdReadBase, {{1, 28, 0}}, true},
        {CDeviceMenu::kCmdWriteInterface, {{1, 27, 0}, {3, 27, 0}, {4, 27, 0}}, false},
        {CDeviceMenu::kCmdWriteControlGroup, {{1, 35, 0}, {3, 35, 0}, {4, 35, 0}}, false},
        {CDeviceMenu::kCmdServiceInformation, {{1, 90, 0}}, false},
        {CDeviceMenu::kCmdRestart, {{1, 59, 0}}, false},
    };
    // The recorder is cleared at the start of each case, so the size check counts only the job
    // from that case's menu choice.
    for (const auto& c : cases) {
        jobs_.calls.clear();
        Choose(ItemOf(1), c.command);
        ASSERT_EQ(jobs_.calls.size(), 1u) << c.command;
        const uitest::RecordingJobs::Call& call = jobs_.calls[0];
        EXPECT_EQ(call.kind, "commands");
        EXPECT_EQ(call.objectId, 1);
        EXPECT_EQ(EntriesOf(call.commands), c.entries) << c.command;
        EXPECT_EQ(call.followUp, c.followUp) << c.command;
        EXPECT_FALSE(call.closeWhenDone);
    }
    // Loading the event log is checked apart because its job is of kind "eventlog", which carries
    // no command list to compare.
    jobs_.calls.clear();
    Choose(ItemOf(1), CDeviceMenu::kCmdLoadEventLog);
    ASSERT_EQ(jobs_.calls.size(), 1u);
    EXPECT_EQ(jobs_.calls[0].kind, "eventlog");
}

TEST_F(MenuTest, ReadingTheBaseRebuildsTheTransmittersSubtree) {
    StartWith(uitest::kSampleTree);
    // What an answer could do: a partition changes its number, a panel appears.
    ASSERT_TRUE(Object(7)->SetAddress(5));
    // The panel is created with no parent; only its imported Partition=5 ties it to the moved
    // partition.
    CDeviceObject* panel = Helper().CreateObject(-1, "PKP.TEST.01", nullptr);
    ASSERT_NE(panel, nullptr);
    panel->ImportConfig("PID=100\r\nAddress=8\r\nPartition=5\r\n");
    // A panel inside the transmitter's subtree is selected, so the rebuild runs while the
    // selection sits in the part it replaces.
    Click(ItemOf(3));
    Choose(ItemOf(1), CDeviceMenu::kCmdReadBase);
    ASSERT_EQ(jobs_.calls.size(), 1u);
    // Partition 7 now holds only the new panel, because its Partition=5 matches the partition's
    // new number.
    EXPECT_EQ(ChildIds(ItemOf(7)), std::vector<int>{panel->GetObjectId()});
    EXPECT_EQ(ChildIds(ItemOf(1)), (std::vector<int>{6, 2, 7, 5}));
    // The other transmitter, 8, keeps its place among the roots after the rebuild.
    EXPECT_EQ(RootIds(), (std::vector<int>{1, 8}));
}

TEST_F(MenuTest, ControlOutputsSendTheEnteredNumber) {
    StartWith(uitest::kSampleTree);
    const struct {
        int command;
        int code;
        const char* typed;  // null: the preset "1"
        int parameter;
    } cases[] = {
        {CDeviceMenu::kCmdActivateOutput, 39, nullptr, 1},
        {CDeviceMenu::kCmdDeactivateOutput, 40, "17", 17},
        {CDeviceMenu::kCmdPulseOutput, 41, "2x5", 25},  // letters are not taken
        {CDeviceMenu::kCmdPulseOutput, 41, "", 0},
    };
    for (const auto& c : cases) {
        jobs_.calls.clear();
        // The handler is registered before Choose, which opens the dialog; the handler then plays
        // the user's part inside it.
        uitest::WhenDialogOpens<CActivateControlDlg>([&c](CActivateControlDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Управление");
            auto* edit = uitest::Find<QLineEdit>(&dialog, "id1024");
            EXPECT_EQ(edit->text(), "1");
            // A null text keeps the preset "1". Otherwise the preset is selected and deleted
            // first, so the typed text replaces it: "2x5" becomes 25 because the field drops the
            // letter, and an empty field is sent as 0.
            if (c.typed != nullptr) {
                edit->selectAll();
                uitest::Press(edit, Qt::Key_Delete);
                uitest::TypeText(edit, c.typed);
            }
            uitest::Press(edit, Qt::Key_Return);
        });
        Choose(ItemOf(1), c.command);
        ASSERT_EQ(jobs_.calls.size(), 1u);
        // The entered number travels as the parameter of the output's command, on the
        // transmitter's own id.
        EXPECT_EQ(EntriesOf(jobs_.calls[0].commands), (Entries{{1, c.code, c.parameter}}));
    }
    // "Отмена" sends nothing.
    jobs_.calls.clear();
    // Escape rejects the dialog, and the check below proves that no job is recorded.
    uitest::WhenDialogOpens<CActivateControlDlg>(
        [](CActivateControlDlg& dialog) { uitest::Press(&dialog, Qt::Key_Escape); });
    Choose(ItemOf(1), CDeviceMenu::kCmdActivateOutput);
    EXPECT_TRUE(jobs_.calls.empty());
}

TEST_F(MenuTest, ClearingTheEventLogSendsTheChosenBank) {
    StartWith(uitest::kSampleTree);
    // The bank is the index in the combo box, 0 for working records and 1 for service records, and
    // it is sent as the parameter of code 65.
    for (int bank : {1, 0}) {
        jobs_.calls.clear();
        uitest::WhenDialogOpens<CClearEventLogDlg>([bank](CClearEventLogDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Очистка событий");
            auto* banks = uitest::Find<QComboBox>(&dialog, "id1023");
            EXPECT_EQ(banks->itemText(0), "Рабочие записи");
            EXPECT_EQ(banks->itemText(1), "Сервисные записи");
            EXPECT_EQ(banks->currentIndex(), 0);
            // The box opens at index 0, so the keys move the selection from there to the wanted
            // bank.
            uitest::PickWithKeys(banks, bank);
            uitest::Press(banks, Qt::Key_Return);
        });
        Choose(ItemOf(1), CDeviceMenu::kCmdClearEventLog);
        ASSERT_EQ(jobs_.calls.size(), 1u);
        EXPECT_EQ(EntriesOf(jobs_.calls[0].commands), (Entries{{1, 65, bank}}));
    }
}

TEST_F(MenuTest, FirmwareOfATransmitterAndOfAPanel) {
    StartWith(uitest::kSampleTree);
    // Transmitter 1 and panel 4 both offer the firmware job, and each job carries the id of the
    // item it was chosen on.
    for (int objectId : {1, 4}) {
        jobs_.calls.clear();
        uitest::WhenDialogOpens<CLoadSoftDlg>([](CLoadSoftDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Загрузка ПО");
            auto* file = uitest::Find<QLineEdit>(&dialog, "id1016");
            EXPECT_TRUE(file->text().isEmpty());
            uitest::TypeText(file, "/tmp/прошивка.sbin");
            auto* continuous = uitest::Find<QCheckBox>(&dialog, "id1008");
            EXPECT_FALSE(continuous->isChecked());
            // The box starts unchecked, so a single click makes the upload continuous.
            continuous->click();
            uitest::Press(file, Qt::Key_Return);
        });
        Choose(ItemOf(objectId), CDeviceMenu::kCmdWriteFirmware);
        ASSERT_EQ(jobs_.calls.size(), 1u);
        EXPECT_EQ(jobs_.calls[0].kind, "firmware");
        EXPECT_EQ(jobs_.calls[0].objectId, objectId);
        EXPECT_EQ(jobs_.calls[0].path, "/tmp/прошивка.sbin");
        EXPECT_TRUE(jobs_.calls[0].continuous);
    }
    // An empty file name goes to the upload, which reports it.
    jobs_.calls.clear();
    // Return with untouched fields still records a job, with an empty path and the continuous flag
    // off.
    uitest::WhenDialogOpens<CLoadSoftDlg>(
        [](CLoadSoftDlg& dialog) { uitest::Press(&dialog, Qt::Key_Return); });
    Choose(ItemOf(1), CDeviceMenu::kCmdWriteFirmware);
    ASSERT_EQ(jobs_.calls.size(), 1u);
    EXPECT_EQ(jobs_.calls[0].path, "");
    EXPECT_FALSE(jobs_.calls[0].continuous);
}

// Checks the rows of the command dialog with the given texts and answers it.
void AnswerCommands(const QStringList& check, bool execute) {
    // The lambda captures by copy because it runs when the dialog opens, after AnswerCommands has
    // returned.
    uitest::WhenDialogOpens<CInsertCommandDlg>([=](CInsertCommandDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Добавить команду для выполнения");
        auto* list = uitest::Find<QTreeWidget>(&dialog, "id1005");
        for (int n = 0; n < list->topLevelItemCount(); ++n) {
            QTreeWidgetItem* row = list->topLevelItem(n);
            // Rows are matched by their text, so the order of the names in the check list does not
            // matter; Space toggles the current row's check.
            if (check.contains(row->text(0))) {
                list->setCurrentItem(row);
                uitest::Press(list, Qt::Key_Space);
            }
        }
        auto* box = uitest::Find<QCheckBox>(&dialog, "id1006");
        // The execute box starts checked; unchecking it sends the chosen commands to the pending
        // list instead of a job.
        EXPECT_TRUE(box->isChecked());
        if (!execute) {
            box->click();
        }
        uitest::Press(list, Qt::Key_Return);
    });
}

TEST_F(MenuTest, ChosenCommandsRunAtOnceOrWaitInThePendingList) {
    StartWith(uitest::kSampleTree);
    const QString first = QString::fromStdString(GetCommandName(1));
    const QString second = QString::fromStdString(GetCommandName(2));
    AnswerCommands({second, first}, true);
    Choose(ItemOf(4), CDeviceMenu::kCmdAddCommands);
    ASSERT_EQ(jobs_.calls.size(), 1u);
    EXPECT_EQ(jobs_.calls[0].objectId, 4);
    // The entries follow the order of the rows, codes 1 then 2, even though the second name was
    // given first.
    EXPECT_EQ(EntriesOf(jobs_.calls[0].commands), (Entries{{4, 1, 0}, {4, 2, 0}}));

    jobs_.calls.clear();
    AnswerCommands({second}, false);
    Choose(ItemOf(4), CDeviceMenu::kCmdAddCommands);
    EXPECT_TRUE(jobs_.calls.empty());
    // With execution off, no job is recorded; the command is kept on transmitter 1's pending list
    // and still carries panel 4's id.
    EXPECT_EQ(EntriesOf(Object(1)->GetPendingCommands()), (Entries{{4, 2, 0}}));
}

TEST_F(MenuTest, CommandsOfAPartitionNeedAMasterPanel) {
    uitest::StoredDevice noMaster = uitest::kSampleTree[2];
    // Clearing the flags of the stored device at index 2 leaves the sample tree without a master
    // panel.
    noMaster.flags = 0;
    std::vector<uitest::StoredDevice> devices = uitest::kSampleTree;
    devices[2] = noMaster;
    StartWith(devices);
    // The shared flag records whether any dialog opened; staying false proves the command list
    // never showed and only the error box appeared.
    const std::shared_ptr<bool> opened = uitest::RejectAnyDialog();
    Choose(ItemOf(2), CDeviceMenu::kCmdAddCommands);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(Boxes()[0].text, "Не обнаружено Мастер устройство");
    EXPECT_FALSE(*opened);
}

TEST_F(MenuTest, TransmitterParametersAreWrittenAndShown) {
    StartWith(uitest::kSampleTree);
    // The password is set through the object's config key before the dialog opens, so the dialog
    // must read it from there.
    Object(8)->SetConfigValue(CDeviceObject::kPasswordKey, "4455");
    uitest::WhenDialogOpens<CDeviceParamDlg>([](CDeviceParamDlg& dialog) {
        auto* name = uitest::Find<QLineEdit>(&dialog, "id1021");
        auto* phone = uitest::Find<QLineEdit>(&dialog, "id1012");
        auto* password = uitest::Find<QLineEdit>(&dialog, "id1030");
        EXPECT_EQ(name->text(), "Склад");
        EXPECT_EQ(password->text(), "4455");
        // The password shows as dots until the box is checked, and as dots again after.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        auto* show = uitest::Find<QCheckBox>(&dialog, "showPassword");
        show->click();
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        show->click();
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        name->selectAll();
        uitest::TypeText(name, "Склад №2");
        // The phone field is typed into without clearing, so the expected value holds only if it
        // starts empty.
        uitest::TypeText(phone, "+79001234567");
        password->selectAll();
        uitest::TypeText(password, "9911");
        uitest::Press(name, Qt::Key_Return);
    });
    Choose(ItemOf(8), CDeviceMenu::kCmdTransmitterParameters);
    // The tree item's text changes at once; Restart then reloads from the store, proving that the
    // name, phone and password were saved.
    EXPECT_TRUE(ItemOf(8)->text(0).contains("Склад №2"));
    Restart();
    EXPECT_EQ(Object(8)->GetName(), "Склад №2");
    EXPECT_EQ(Object(8)->GetPhoneNumber(), "+79001234567");
    EXPECT_EQ(Object(8)->GetPassword(), "9911");
}

TEST_F(MenuTest, PartitionNameIsWrittenAndShown) {
    StartWith(uitest::kSampleTree);
    uitest::WhenDialogOpens<CPartitionParamDlg>([](CPartitionParamDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Параметры");
        auto* name = uitest::Find<QLineEdit>(&dialog, "id1021");
        EXPECT_EQ(name->text(), "Офис");
        name->selectAll();
        uitest::TypeText(name, "Склад");
        uitest::Press(name, Qt::Key_Return);
    });
    Choose(ItemOf(7), CDeviceMenu::kCmdPartitionParameters);
    // The new name shows in the tree at once; after Restart it is read back from the store.
    EXPECT_TRUE(ItemOf(7)->text(0).contains("Склад"));
    Restart();
    EXPECT_EQ(Object(7)->GetName(), "Склад");
}

}  // namespace
