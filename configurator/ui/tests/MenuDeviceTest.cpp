// The context menu's device jobs end to end: the real program's menu, dialogs and core against
// the transmitter simulator over TCP on 127.0.0.1.
#include <QLineEdit>
#include <memory>

#include "JobTestSupport.h"
#include "MenuTest.h"
#include "TcpDeviceSimulator.h"
#include "base/CodeTables.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceMenu.h"

namespace {

class MenuDeviceTest : public uitest::MenuTest {
protected:
    // The simulator with the usual devices, a program whose jobs go to it over Channel.NET,
    // and an empty store.
    void StartOverNet() {
        engine_ = jobtest::MakeConfigurationEngine();
        simulator_ = std::make_unique<devsim::CTcpDeviceSimulator>(engine_);
        std::string error;
        ASSERT_TRUE(simulator_->Start(0, error)) << error;
        WriteData(CDeviceHelper::kIniFileName,
                  "[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                      std::to_string(simulator_->GetPort()) + "\r\n");
        StartWith({});
        Frame().GetDeviceMenu().SetJobRunner(nullptr);
        Helper().SetAnswerTimeoutOverride(3000);
    }

    void TearDown() override {
        MenuTest::TearDown();
        simulator_.reset();
    }

    // The addresses of the devices that got a command with that code, in order.
    std::vector<int> AddressesOf(int code) const {
        std::vector<int> addresses;
        for (const devsim::SimRequest& request : engine_->GetRequests()) {
            if (request.kind == 9 && request.code == code) {
                addresses.push_back(request.address);
            }
        }
        return addresses;
    }

    std::shared_ptr<devsim::CDeviceEngine> engine_;
    std::unique_ptr<devsim::CTcpDeviceSimulator> simulator_;
};

TEST_F(MenuDeviceTest, ATransmitterAddedByTheDialogReadsAndWritesItsBase) {
    StartOverNet();
    uitest::WhenDialogOpens<CCreateDeviceDlg>([](CCreateDeviceDlg& dialog) {
        auto* number = uitest::Find<QLineEdit>(&dialog, "id1001");
        number->selectAll();
        uitest::TypeText(number, QString::number(jobtest::kDeviceId));
        uitest::Press(number, Qt::Key_Return);
    });
    Choose(nullptr, CDeviceMenu::kCmdAddTransmitter);
    ASSERT_EQ(RootIds().size(), 1u);
    const int transmitterId = RootIds()[0];

    // The answer of 28 holds a master panel at 2 and a panel at 3, both of partition 1.
    Choose(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    EXPECT_EQ(AddressesOf(28), std::vector<int>{0});
    QTreeWidgetItem* transmitterItem = ItemOf(transmitterId);
    QTreeWidgetItem* partitionItem = nullptr;
    for (int n = 0; n < transmitterItem->childCount(); ++n) {
        CDeviceObject* child = Tree()->GetItemObject(transmitterItem->child(n));
        if (child->GetKind() == kDeviceKindPar && child->GetAddress() == 1) {
            partitionItem = transmitterItem->child(n);
        }
    }
    ASSERT_NE(partitionItem, nullptr) << "no partition 1 in the tree";
    std::vector<int> panels;
    for (int id : ChildIds(partitionItem)) {
        panels.push_back(Object(id)->GetAddress());
    }
    EXPECT_EQ(panels, (std::vector<int>{jobtest::kMasterPanel, jobtest::kSecondPanel}));

    // "Записать базу": the transmitter's configuration, then every panel's, then its outputs.
    Choose(ItemOf(transmitterId), CDeviceMenu::kCmdWriteBase);
    EXPECT_EQ(AddressesOf(27), (std::vector<int>{0, jobtest::kMasterPanel, jobtest::kSecondPanel}));
    EXPECT_EQ(AddressesOf(35), std::vector<int>{0});
}

}  // namespace
