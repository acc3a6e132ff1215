// "Прочитать базу" from the context menu over Channel.Lan: the real program and
// RV_ServerClientLib.so, through the station server simulator to the transmitter simulator's
// command engine.
#include <memory>

#include "EngineFakeDevice.h"
#include "JobTestSupport.h"
#include "MenuTest.h"
#include "StationServerSim.h"
#include "WaitLimit.h"
#include "ui/DeviceMenu.h"

namespace {

using MenuLanTest = uitest::MenuTest;

TEST_F(MenuLanTest, TheBaseIsReadThroughTheStationServer) {
    constexpr const char* kUser = "operator";
    constexpr const char* kPassword = "Pass-4410";
    stationsim::CStationServerSim server(kUser, kPassword);
    auto engine = jobtest::MakeConfigurationEngine();
    server.SetDevice(std::make_shared<stationsim::CEngineFakeDevice>(engine));
    ASSERT_TRUE(server.Start());
    WriteData(CDeviceHelper::kIniFileName, "[Main]\r\nChannel=Channel.Lan\r\n");
    StartWith({});
    Frame().GetDeviceMenu().SetJobRunner(nullptr);
    Helper().SetAnswerTimeoutOverride(testsupport::kDeviceAnswerMs);
    ASSERT_EQ(Frame().ConnectToServer({"127.0.0.1", server.GetPort(), kUser, kPassword}),
              CStationConnection::Result::kConnected);

    const int transmitterId = AddTransmitterByDialog(jobtest::kDeviceId);
    ASSERT_GT(transmitterId, 0);
    ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    EXPECT_EQ(PanelsOfPartition(transmitterId, 1),
              (std::vector<int>{jobtest::kMasterPanel, jobtest::kSecondPanel}));
    bool plain = false;
    for (const devsim::SimRequest& request : engine->GetRequests()) {
        plain = plain || (request.kind == 9 && request.code == 28 && request.plain);
    }
    EXPECT_TRUE(plain) << "the read went through the server";
    frame_.reset();
    server.Stop();
}

}  // namespace
