// Every device command of the context menu run through the real window against the demo of
// `scripts/run.sh --demo`, as a user tries it: no failure and no warning line, and the tree keeps
// the demo's devices.
#include <QLineEdit>
#include <string>
#include <vector>

#include "DemoTest.h"
#include "base/CodeTables.h"
#include "ui/DeviceMenu.h"
#include "ui/LoadEventLogDlg.h"

namespace {

using uitest::DemoTest;
using uitest::ExpectAllOk;
using uitest::Find;

// The rows of a job that name a device at that address.
int RowsAt(const std::vector<std::string>& rows, int address) {
    const std::string mark = "адрес: " + std::to_string(address) + ".";
    int count = 0;
    for (const std::string& row : rows) {
        count += row.find(mark) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST_F(DemoTest, TheBaseAndThePanelAndPartitionCommandsRunWithoutAFailureOrAWarning) {
    ASSERT_NE(TransmitterItem(), nullptr);
    ASSERT_EQ(DescribeSubtree(TransmitterItem()), kDemoTree);

    ExpectAllOk(RunJob(TransmitterItem(), CDeviceMenu::kCmdReadBase), "Прочитать базу");
    EXPECT_EQ(DescribeSubtree(TransmitterItem()), kDemoTree);
    ExpectAllOk(RunJob(TransmitterItem(), CDeviceMenu::kCmdWriteBase), "Записать базу");
    ExpectAllOk(RunJob(TransmitterItem(), CDeviceMenu::kCmdWriteInterface),
                "Записать конфигурацию интерфейса");
    const std::vector<std::string> group =
        RunJob(TransmitterItem(), CDeviceMenu::kCmdWriteControlGroup);
    ExpectAllOk(group, "Записать группу управления");
    EXPECT_EQ(RowsAt(group, 1), 1) << "the master panel has a remotely switched output";

    const struct {
        int kind;
        int32_t address;
        const char* what;
    } devices[] = {{kDeviceKindPar, 1, "the partition"},
                   {kDeviceKindPkp, 1, "the master panel"},
                   {kDeviceKindPkp, 2, "the second panel"},
                   {kDeviceKindExt, 5, "the Ethernet module"}};
    for (const auto& device : devices) {
        QTreeWidgetItem* item = ItemOfDevice(device.kind, device.address);
        ASSERT_NE(item, nullptr) << device.what;
        ExpectAllOk(RunEveryCommandOf(item), device.what);
    }
    EXPECT_EQ(DescribeSubtree(TransmitterItem()), kDemoTree);
    EXPECT_TRUE(Boxes().empty());
}

void Confirm(QWidget* dialog) {
    uitest::Press(dialog, Qt::Key_Return);
}

TEST_F(DemoTest, TheTransmittersOwnCommandsRunWithoutAFailureOrAWarning) {
    ASSERT_NE(TransmitterItem(), nullptr);
    const struct {
        int command;
        const char* dialog;  // the dialog that the command opens first and Enter confirms
    } commands[] = {
        {CDeviceMenu::kCmdActivateOutput, "CActivateControlDlg"},
        {CDeviceMenu::kCmdDeactivateOutput, "CActivateControlDlg"},
        {CDeviceMenu::kCmdPulseOutput, "CActivateControlDlg"},
        {CDeviceMenu::kCmdServiceInformation, nullptr},
        {CDeviceMenu::kCmdClearEventLog, "CClearEventLogDlg"},
        {CDeviceMenu::kCmdRestart, nullptr},
    };
    for (const auto& c : commands) {
        if (c.dialog != nullptr) {
            uitest::WhenModalOpens(
                [name = QString(c.dialog)](QWidget* w) { return w->objectName() == name; },
                Confirm);
        }
        ExpectAllOk(RunJob(TransmitterItem(), c.command),
                    CDeviceMenu::GetCommandText(c.command).toStdString());
    }

    // Every command of the transmitter at once; writing the connection password asks for it.
    uitest::WhenModalOpens([](QWidget* w) { return w->objectName() == "CPasswordDlg"; },
                           [](QWidget* dialog) {
                               auto* edit = Find<QLineEdit>(dialog, "id1010");
                               uitest::TypeText(edit, "85207");
                               uitest::Press(edit, Qt::Key_Return);
                           });
    ExpectAllOk(RunEveryCommandOf(TransmitterItem()), "the transmitter's commands");

    // The event log into a file of the test's folder.
    const std::string path = temp_.File("events.log");
    uitest::WhenDialogOpens<CLoadEventLogDlg>([&path](CLoadEventLogDlg& dialog) {
        auto* file = Find<QLineEdit>(&dialog, "id1016");
        file->selectAll();
        uitest::TypeText(file, QString::fromStdString(path));
        uitest::Press(file, Qt::Key_Return);
    });
    const std::vector<std::string> rows = RunJob(TransmitterItem(), CDeviceMenu::kCmdLoadEventLog);
    ASSERT_GE(rows.size(), 3u);
    for (const std::string& row : rows) {
        const std::string result = row.substr(row.find('|') + 1);
        EXPECT_TRUE(result == " - OK" || result.empty()) << row;
    }
    EXPECT_EQ(rows[rows.size() - 2].rfind("Загрузка журнала событий закончена.", 0), 0u)
        << rows[rows.size() - 2];
    EXPECT_TRUE(temp_.Exists("events.log"));
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
