/*
 * Each test gets a running station server simulator, a device store, an ini file and a started
 * main window, in that order, all from SetUp. The simulator holds two devices and their objects,
 * one of them in alarm. Connect answers the connect dialog the way a user would and records the
 * versions it offers. Images reads the tree images of items 1, 2, 3 and 5, and ImagesBecome polls
 * until they match, because server states reach the tree asynchronously. TearDown closes the
 * window first and stops the simulator last.
 */
#pragma once

// The main window with a connection to the station server simulator on 127.0.0.1, through the
// station client library beside the test.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <vector>

#include "FrameTest.h"
#include "StationRecords.h"
#include "StationServerSim.h"
#include "WaitLimit.h"
#include "ui/ConnectDlg.h"

namespace uitest {

// The simulator is built with these same two values, so a plain Connect() logs in, and any other
// password makes the login fail.
inline constexpr const char* kUser = "operator";
inline constexpr const char* kPassword = "Pass-9137";

class ServerConnectionTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        stationsim::DataSet data;
        // Transmitter 100 is device 501 with an alarm; 200 is device 502, quiet; 300 is unknown.
        data.devices = {stationtest::ServerDevice(501, 100), stationtest::ServerDevice(502, 200)};
        data.objects = {stationtest::ServerObject(601, 501, stationtest::kAlarm),
                        stationtest::ServerObject(602, 502, 0)};
        server_.SetDataSet(data);
        ASSERT_TRUE(server_.Start());
        // Only items 1, 2, 3 and 5 are read back by Images.
        WriteStore({{1, "SPI.TEST.01", 100, -1},
                    {2, "SPI.TEST.01", 200, -1},
                    {3, "SPI.TEST.01", 300, -1},
                    {4, "PAR.TEST.01", -1, 100, 0, 0},
                    {5, "PKP.TEST.01", -1, 100, 1, 0}});
        // The stored server version "4.6" is the one the connect dialog is expected to offer and
        // pick.
        WriteData("IrvakConfigurator.ini", "[Main]\r\nServerVersion=4.6\r\n");
        Start();
    }
    // The frame is torn down while the simulator still answers, and the server is stopped only
    // after that.
    void TearDown() override {
        FrameTest::TearDown();
        server_.Stop();
    }

    // "Подключиться к серверу ПЦН" with the dialog filled in as a user would.
    void Connect(const char* password = kPassword) {
        bool shown = false;
        // The watcher must be registered before the action is triggered, because the dialog runs
        // modally inside trigger().
        uitest::WhenDialogOpens<CConnectDlg>([&](CConnectDlg& dialog) {
            shown = true;
            // Each edit is cleared before typing, so text already filled in from the ini file
            // cannot end up in front of the typed value.
            auto fill = [&](const char* name, const QString& text) {
                auto* edit = uitest::Find<QLineEdit>(&dialog, name);
                edit->clear();
                uitest::TypeText(edit, text);
            };
            fill("id1012", "127.0.0.1");
            fill("id1013", QString::number(server_.GetPort()));
            fill("id1014", kUser);
            fill("id1015", password);
            // The list is cleared here, so after a second Connect it holds only that dialog's
            // versions.
            versions_.clear();
            auto* version = uitest::Find<QComboBox>(&dialog, "id1023");
            for (int n = 0; n < version->count(); ++n) {
                versions_.append(version->itemText(n));
            }
            chosenVersion_ = version->currentText();
            dialog.accept();
        });
        Frame().GetAction(CMainFrame::kCmdServerConnect)->trigger();
        // This stays false if the action never opened the dialog, for example while already
        // connected.
        EXPECT_TRUE(shown);
    }
    std::vector<int> Images() const {
        std::vector<int> images;
        // Item 4 is left out, so the vector's positions match items 1, 2, 3 and 5.
        for (int id : {1, 2, 3, 5}) {
            images.push_back(CDeviceTree::GetItemImage(ItemOf(id)));
        }
        return images;
    }
    bool ImagesBecome(const std::vector<int>& images, int limitMs = testsupport::kWaitLimitMs) {
        return QTest::qWaitFor([&] { return Images() == images; }, limitMs);
    }
    bool Enabled(CMainFrame::Command command) const {
        return Frame().GetAction(command)->isEnabled();
    }

    // Declared after the fixture's base, so it is constructed before SetUp starts it.
    stationsim::CStationServerSim server_{kUser, kPassword};
    QStringList versions_;
    QString chosenVersion_;
};

}  // namespace uitest
