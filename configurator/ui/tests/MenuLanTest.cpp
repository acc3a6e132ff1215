// "Прочитать базу" from the context menu over Channel.Lan: the real program and
// RV_ServerClientLib.so, through the station server simulator to the transmitter simulator's
// command engine.
#include <QLabel>
#include <algorithm>
#include <memory>

#include "EngineFakeDevice.h"
#include "JobTestSupport.h"
#include "MenuTest.h"
#include "ProgressDialogs.h"
#include "StationServerSim.h"
#include "WaitLimit.h"
#include "ui/DeviceMenu.h"

namespace {

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Pass-4410";

class MenuLanTest : public uitest::MenuTest {
protected:
    void TearDown() override {
        server_.ReleaseAnswers();
        frame_.reset();
        server_.Stop();
        MenuTest::TearDown();
    }

    // The program connected to the server, whose device is the engine; the new transmitter's
    // object ID.
    int StartConnected() {
        server_.SetDevice(std::make_shared<stationsim::CEngineFakeDevice>(engine_));
        EXPECT_TRUE(server_.Start());
        WriteData(CDeviceHelper::kIniFileName, "[Main]\r\nChannel=Channel.Lan\r\n");
        StartWith({});
        Frame().GetDeviceMenu().SetJobRunner(nullptr);
        Helper().SetAnswerTimeoutOverride(testsupport::kDeviceAnswerMs);
        EXPECT_EQ(Frame().ConnectToServer({"127.0.0.1", server_.GetPort(), kUser, kPassword}),
                  CStationConnection::Result::kConnected);
        return AddTransmitterByDialog(jobtest::kDeviceId);
    }

    std::shared_ptr<devsim::CDeviceEngine> engine_ = jobtest::MakeConfigurationEngine();
    stationsim::CStationServerSim server_{kUser, kPassword};
};

TEST_F(MenuLanTest, TheBaseIsReadThroughTheStationServer) {
    const int transmitterId = StartConnected();
    ASSERT_GT(transmitterId, 0);
    ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    EXPECT_EQ(PanelsOfPartition(transmitterId, 1),
              (std::vector<int>{jobtest::kMasterPanel, jobtest::kSecondPanel}));
    bool plain = false;
    for (const devsim::SimRequest& request : engine_->GetRequests()) {
        plain = plain || (request.kind == 9 && request.code == 28 && request.plain);
    }
    EXPECT_TRUE(plain) << "the read went through the server";
}

// "Отмена" while the server holds the device's answer ends that job and nothing else: the
// session stays logged in, and the next job works as soon as the user starts it.
TEST_F(MenuLanTest, AJobCancelledOverTheServerLeavesTheSessionToTheNext) {
    const int transmitterId = StartConnected();
    ASSERT_GT(transmitterId, 0);
    server_.HoldAnswers(stationsim::kReqTransparent);
    std::vector<std::string> cancelledRows;
    uitest::CloseWhenFinished<CProcessCommandDlg>(
        [&](CProcessCommandDlg& dialog) { cancelledRows = uitest::ProgressRows(dialog); },
        [this](CProcessCommandDlg& dialog) {
            ASSERT_TRUE(server_.WaitUntil(
                [this] {
                    const auto codes = server_.GetRequestCodes();
                    return std::count(codes.begin(), codes.end(), stationsim::kReqTransparent) > 0;
                },
                testsupport::kWaitLimit));
            QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
        });
    Choose(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    ASSERT_GE(cancelledRows.size(), 2u);
    EXPECT_TRUE(cancelledRows[1].ends_with("| - ОШИБКА: SendRequest - Receive timeout"))
        << uitest::DescribeRows(cancelledRows);

    server_.ReleaseAnswers();
    const std::vector<std::string> rows =
        ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase);
    uitest::ExpectAllOk(rows, "the job after the cancelled one");
    EXPECT_EQ(server_.GetLoginCount(), 1u) << "the cancel cost the session";
    EXPECT_TRUE(Frame().GetAction(CMainFrame::kCmdServerDisconnect)->isEnabled());
    auto* status = Frame().findChild<QLabel*>("statusReady");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Готов");
}

}  // namespace
