// The context menu's device jobs end to end: the real program's menu, dialogs and core against
// the transmitter simulator over TCP on 127.0.0.1 and over a pseudo-terminal.
#include <filesystem>
#include <memory>

#include "JobTestSupport.h"
#include "LineFrontEnd.h"
#include "MenuTest.h"
#include "TcpDeviceSimulator.h"
#include "WaitLimit.h"
#include "ui/DeviceMenu.h"

namespace {

class MenuDeviceTest : public uitest::MenuTest {
protected:
    // A program with an empty store whose jobs go where the ini says, with real jobs.
    void StartWithIni(const std::string& ini) {
        WriteData(CDeviceHelper::kIniFileName, ini);
        StartWith({});
        Frame().GetDeviceMenu().SetJobRunner(nullptr);
        Helper().SetAnswerTimeoutOverride(testsupport::kDeviceAnswerMs);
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

// A first start: no IrvakConfigurator.ini in the working folder. The job goes to the serial
// adapter, which has neither port nor speed, and says so.
TEST_F(MenuDeviceTest, ReadingTheBaseWithoutSettingsNamesWhatIsMissing) {
    StartWith({});
    Frame().GetDeviceMenu().SetJobRunner(nullptr);
    ASSERT_FALSE(std::filesystem::exists(DataFile(CDeviceHelper::kIniFileName)));
    const int transmitterId = AddTransmitterByDialog(jobtest::kDeviceId);
    ASSERT_GT(transmitterId, 0);
    EXPECT_EQ(ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase),
              std::vector<std::string>{
                  "Открытие соединения (Соединение через адаптер) ...| - ОШИБКА: Не заданы "
                  "параметры «Порт» и «Скорость»: задайте их в окне «Настройки»"});
    frame_.reset();
}

// A job that fails after an earlier failed job shows its own reason, not the earlier one.
TEST_F(MenuDeviceTest, AFailedJobNeverShowsTheReasonOfTheJobBefore) {
    StartWithIni(
        "[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=/dev/irvak-no-such-port\r\n"
        "Speed=9600\r\n");
    const int transmitterId = AddTransmitterByDialog(jobtest::kDeviceId);
    ASSERT_GT(transmitterId, 0);
    const std::string opening = "Открытие соединения (Соединение через адаптер) ...| - ОШИБКА: ";
    EXPECT_EQ(ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase),
              std::vector<std::string>{
                  opening + "Невозможно открыть порт: /dev/irvak-no-such-port не существует"});
    // The speed is taken out of the settings, as a hand-edited file may lack it.
    Helper().GetConfig().RemoveValue(CConnectorDevice::kPortSection, "Speed");
    EXPECT_EQ(ChooseJob(ItemOf(transmitterId), CDeviceMenu::kCmdReadBase),
              std::vector<std::string>{
                  opening + "Не задан параметр «Скорость»: задайте его в окне «Настройки»"});
    frame_.reset();
}

}  // namespace
