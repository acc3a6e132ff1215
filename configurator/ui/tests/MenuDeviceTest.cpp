// The context menu's device jobs end to end: the real program's menu, dialogs and core against
// the transmitter simulator over TCP on 127.0.0.1 and over a pseudo-terminal.
#include <memory>

#include "JobTestSupport.h"
#include "LineFrontEnd.h"
#include "MenuTest.h"
#include "TcpDeviceSimulator.h"
#include "ui/DeviceMenu.h"

namespace {

class MenuDeviceTest : public uitest::MenuTest {
protected:
    // A program with an empty store whose jobs go where the ini says, with real jobs.
    void StartWithIni(const std::string& ini) {
        WriteData(CDeviceHelper::kIniFileName, ini);
        StartWith({});
        Frame().GetDeviceMenu().SetJobRunner(nullptr);
        Helper().SetAnswerTimeoutOverride(3000);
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

    // The simulator's configuration holds a master panel at 2 and a panel at 3 of partition 1.
    std::shared_ptr<devsim::CDeviceEngine> engine_ = jobtest::MakeConfigurationEngine();
};

TEST_F(MenuDeviceTest, ATransmitterAddedByTheDialogReadsAndWritesItsBaseOverTcp) {
    devsim::CTcpDeviceSimulator simulator(engine_);
    std::string error;
    ASSERT_TRUE(simulator.Start(0, error)) << error;
    StartWithIni("[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nHost=127.0.0.1\r\nPort=" +
                 std::to_string(simulator.GetPort()) + "\r\n");
    const int transmitterId = AddTransmitterByDialog(jobtest::kDeviceId);
    ASSERT_GT(transmitterId, 0);

    ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    EXPECT_EQ(AddressesOf(28), std::vector<int>{0});
    EXPECT_EQ(PanelsOfPartition(transmitterId, 1),
              (std::vector<int>{jobtest::kMasterPanel, jobtest::kSecondPanel}));

    // "Записать базу": the transmitter's configuration, then every panel's, then its outputs.
    ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdWriteBase);
    EXPECT_EQ(AddressesOf(27), (std::vector<int>{0, jobtest::kMasterPanel, jobtest::kSecondPanel}));
    EXPECT_EQ(AddressesOf(35), std::vector<int>{0});
    frame_.reset();
}

TEST_F(MenuDeviceTest, TheBaseIsReadOverAPseudoTerminal) {
    devsim::CSerialDeviceSimulator simulator(engine_);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    StartWithIni("[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=" + simulator.GetPath() +
                 "\r\nSpeed=115200\r\n");
    const int transmitterId = AddTransmitterByDialog(jobtest::kDeviceId);
    ASSERT_GT(transmitterId, 0);
    ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    EXPECT_EQ(PanelsOfPartition(transmitterId, 1),
              (std::vector<int>{jobtest::kMasterPanel, jobtest::kSecondPanel}));
    frame_.reset();
}

}  // namespace
