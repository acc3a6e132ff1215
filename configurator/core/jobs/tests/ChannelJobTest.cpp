// The read-configuration job over the serial adapter, the modem data call and USB, each against
// the simulator behind its own front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JobTestSupport.h"
#include "LineFrontEnd.h"
#include "ModemDeviceSimulator.h"
#include "UsbDeviceSimulator.h"
#include "FastModem.h"

namespace {

using jobtest::JobFixture;

// Each test writes its own ini channel section and starts its own simulator, then calls
// ReadConfiguration, so every channel has to produce the same lines and the same rebuilt tree.
class ChannelJobTest : public JobFixture {
protected:
    // "Прочитать базу" with the follow-up list; the channel is described as given.
    void ReadConfiguration(const std::string& description, const std::string& moreConfig = "") {
        // moreConfig is appended to the transmitter's settings; the modem test uses it to give the
        // PhoneNumber that the job dials.
        CDeviceObject* transmitter = Add("SPI.TEST.01", jobtest::kDeviceId, -1, 0, -1, moreConfig);
        ASSERT_NE(transmitter, nullptr);
        EXPECT_TRUE(Execute(transmitter, {{transmitter->GetObjectId(), 28, 0}}, true));
        const std::vector<std::string> lines = Lines();
        // There are 14 lines: the open line and its result, five commands each with a result (the
        // announcements sit at indexes 2, 4, 6, 8 and 10), then the close line and its result.
        ASSERT_EQ(lines.size(), 14u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "0|-1|Открытие соединения (" + description + ") ...");
        EXPECT_EQ(lines[2],
                  "0|28|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение конфигурации");
        EXPECT_EQ(lines[10],
                  "0|16|Устройство: Тестовый СПИ, адрес: 0. Команда: Чтение параметров "
                  "TCP/IP");
        // Each odd index holds a result line. The search for '|' starts at index 2, which skips
        // the separator after the one-digit level, so the level and the code are both cut off;
        // "1|28| - OK" leaves "| - OK".
        for (size_t i = 1; i < lines.size(); i += 2) {
            EXPECT_EQ(lines[i].substr(lines[i].find('|', 2)), "| - OK") << lines[i - 1];
        }
        EXPECT_EQ(lines[12], jobtest::kClose);
        // The read rebuilds the tree from the simulator's answer, so these four objects are the
        // transmitter plus the children that the answer made.
        const std::vector<CDeviceObject*> objects = helper_->GetObjects();
        ASSERT_EQ(objects.size(), 4u);
        EXPECT_EQ(objects[1]->GetTypeId(), "PAR.TEST.01");
        EXPECT_EQ(objects[2]->GetAddress(), jobtest::kMasterPanel);
        EXPECT_EQ(Parameter(objects[3], 257), "6");
        ExpectStoreMirrorsObjects();
    }
};

TEST_F(ChannelJobTest, OverTheSerialAdapter) {
    auto engine = jobtest::MakeConfigurationEngine();
    devsim::CSerialDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    // The ini is written before StartHelper, so the helper starts with this channel already
    // chosen.
    WriteIni("[Main]\r\nChannel=Channel.Port\r\n[Channel.Port]\r\nPort=" + simulator.GetPath() +
             "\r\nSpeed=115200\r\n");
    StartHelper();
    ReadConfiguration("Соединение через адаптер");
    // The authentication, five type checks and five commands.
    EXPECT_EQ(simulator.GetFrameCount(), 11);
}

TEST_F(ChannelJobTest, OverAModemDataCall) {
    auto engine = jobtest::MakeConfigurationEngine();
    devsim::ModemBehaviour behaviour;
    behaviour.escapeSilenceMs = 30;
    devsim::CModemDeviceSimulator simulator(engine, behaviour);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    WriteIni("[Main]\r\nChannel=Channel.Modem\r\n[Channel.Modem]\r\nPort=" + simulator.GetPath() +
             "\r\nSpeed=9600\r\nInit=AT+CBST=71,0,1\r\n");
    StartHelper();
    // The modem and its timings are replaced only after StartHelper, because the modem channel
    // belongs to the helper that StartHelper creates.
    helper_->GetModemChannel().SetModem(MakeFastModem());
    helper_->GetModemChannel().SetTimings(FastModemChannelTimings());

    ReadConfiguration("Соединение через канал DATA", "PhoneNumber=5551234\r\n");
    const devsim::CModemEmulator& modemEmulator = simulator.GetModem();
    // The modem sees commands in this order: setup, Init, a dial of the transmitter's PhoneNumber,
    // then one hang-up when the job closes.
    EXPECT_EQ(modemEmulator.GetCommands(),
              (std::vector<std::string>{CPortConnectorDevice::kModemSetup, "AT+CBST=71,0,1",
                                        "atd5551234", "ath0"}));
    EXPECT_EQ(modemEmulator.GetDialledNumber(), "5551234");
    EXPECT_EQ(modemEmulator.GetHangUpCount(), 1);

    // The modem dialogue goes to no log: there is no modem log, and no log holds the number.
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".log")) {
            logs.push_back(name);
            EXPECT_FALSE(name.ends_with("_modem.log")) << name;
            EXPECT_EQ(temp_.Read(name).find("5551234"), std::string::npos) << name;
        }
    }
    // Finding connector.log shows that the scan really read the job's logs, so the checks above
    // did not pass over an empty folder.
    EXPECT_NE(std::find(logs.begin(), logs.end(), "connector.log"), logs.end())
        << "the job's own logs are written";
}

TEST_F(ChannelJobTest, OverUsb) {
    auto engine = jobtest::MakeConfigurationEngine();
    devsim::CUsbDeviceSimulator simulator(engine);
    std::string error;
    ASSERT_TRUE(simulator.Start(error)) << error;
    WriteIni("[Main]\r\nChannel=Channel.USB\r\n[Channel.USB]\r\nDevice=" + simulator.GetPath() +
             "\r\n");
    StartHelper();
    ReadConfiguration("Соединение через канал USB");
    // Reports received by the USB simulator show that the traffic really went over USB.
    EXPECT_FALSE(simulator.GetReceivedReports().empty());
}

}  // namespace
