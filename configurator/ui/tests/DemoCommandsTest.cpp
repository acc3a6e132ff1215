// Every device command of the context menu run through the real window against the demo of
// `scripts/run.sh --demo`, as a user tries it, on every transmitter of the demo and over both of
// its channels: no failure and no warning line, and the tree keeps the demo's devices.
#include <QLineEdit>
#include <string>
#include <tuple>
#include <vector>

#include "DemoTest.h"
#include "ProgressDialogs.h"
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

TEST_F(DemoTest, TheControlGroupCarriesTheRemotelySwitchedOutputOfTheMasterPanel) {
    ASSERT_NE(TransmitterItem(), nullptr);
    const std::vector<std::string> group =
        ChooseJob(TransmitterItem(), CDeviceMenu::kCmdWriteControlGroup);
    ExpectAllOk(group, "Записать группу управления");
    EXPECT_EQ(RowsAt(group, 1), 1) << "the master panel has a remotely switched output";
}

void Confirm(QWidget* dialog) {
    uitest::Press(dialog, Qt::Key_Return);
}

// Every job of a transmitter's menu (each on the transmitter and the devices behind it), run on
// every transmitter of the demo, over the demo's TCP/IP channel and through its station server.
class DemoTransmitterTest : public uitest::DemoEveryTransmitterTest {
protected:
    // The transmitter's own commands, each with the dialog that it opens first.
    void RunOwnCommands(int32_t deviceId) {
        const struct {
            int command;
            const char* dialog;  // the dialog that the command opens first and Enter confirms
        } commands[] = {
            {CDeviceMenu::kCmdWriteInterface, nullptr},
            {CDeviceMenu::kCmdWriteControlGroup, nullptr},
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
            ExpectAllOk(ChooseJob(TransmitterItem(deviceId), c.command),
                        CDeviceMenu::GetCommandText(c.command).toStdString());
        }

        // Every command of the transmitter at once; writing the connection password asks for it
        // while the job runs. The transmitter takes the new password, and every later job of the
        // test opens with it.
        uitest::TypeNewPasswordWhenAsked("Новый1");
        ExpectAllOk(RunEveryCommandOf(TransmitterItem(deviceId)), "the transmitter's commands");
    }

    // The event log into a file of the test's folder.
    void LoadEventLog(int32_t deviceId) {
        const std::string name = "events-" + std::to_string(deviceId) + ".log";
        const std::string path = temp_.File(name);
        uitest::WhenDialogOpens<CLoadEventLogDlg>([&path](CLoadEventLogDlg& dialog) {
            auto* file = Find<QLineEdit>(&dialog, "id1016");
            file->selectAll();
            uitest::TypeText(file, QString::fromStdString(path));
            uitest::Press(file, Qt::Key_Return);
        });
        const std::vector<std::string> rows =
            ChooseJob(TransmitterItem(deviceId), CDeviceMenu::kCmdLoadEventLog);
        ASSERT_GE(rows.size(), 3u);
        for (const std::string& row : rows) {
            const std::string result = row.substr(row.find('|') + 1);
            EXPECT_TRUE(result == " - OK" || result.empty()) << row;
        }
        EXPECT_EQ(rows[rows.size() - 2].rfind("Загрузка журнала событий закончена.", 0), 0u)
            << rows[rows.size() - 2];
        EXPECT_TRUE(temp_.Exists(name));
    }
};

TEST_P(DemoTransmitterTest, TheBaseAndEveryCommandRunWithoutAFailureOrAWarning) {
    const auto [transmitter, channel] = GetParam();
    const int32_t id = transmitter.deviceId;
    ASSERT_NE(TransmitterItem(id), nullptr);
    ASSERT_TRUE(UseChannel(channel));
    ASSERT_EQ(DescribeSubtree(TransmitterItem(id)), transmitter.tree);

    const std::vector<std::string> read = ChooseJob(TransmitterItem(id), CDeviceMenu::kCmdReadBase);
    ExpectAllOk(read, "Прочитать базу");
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front(),
              std::string("Открытие соединения (") +
                  (channel == uitest::DemoChannel::kTcp ? "Соединение через канал TCP/IP"
                                                        : "Соединение через TCP/IP сервера ПЦН") +
                  ") ...| - OK");
    EXPECT_EQ(DescribeSubtree(TransmitterItem(id)), transmitter.tree);
    ExpectAllOk(ChooseJob(TransmitterItem(id), CDeviceMenu::kCmdWriteBase), "Записать базу");
    RunOwnCommands(id);
    LoadEventLog(id);
    for (QTreeWidgetItem* item : ItemsBelow(TransmitterItem(id))) {
        CDeviceObject* object = Tree()->GetItemObject(item);
        ASSERT_NE(object, nullptr);
        if (object->GetKind() != kDeviceKindBus) {
            ExpectAllOk(RunEveryCommandOf(item),
                        object->GetTypeId() + " " + std::to_string(object->GetAddress()));
        }
    }
    EXPECT_EQ(DescribeSubtree(TransmitterItem(id)), transmitter.tree);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryTransmitterOverBothChannels, DemoTransmitterTest,
                         DemoTransmitterTest::EveryTransmitterOverBothChannels(),
                         DemoTransmitterTest::Name);

}  // namespace
