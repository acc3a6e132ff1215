// The main window's connection to the station server, end to end: the real RV_ServerClientLib.so
// beside this test and the station server simulator on 127.0.0.1.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <chrono>
#include <future>

#include "ServerConnectionFixture.h"
#include "WaitLimit.h"
#include "base/Config.h"
#include "base/FileHelpers.h"
#include "devices/ServerStatusSource.h"
#include "station/ServerStateListener.h"

namespace {

using namespace std::chrono_literals;
using namespace stationtest;
using uitest::kPassword;
using uitest::kUser;
using uitest::ServerConnectionTest;

TEST_F(ServerConnectionTest, TheLoginIsStoredWithoutThePasswordAndTheStatesShow) {
    Connect();
    EXPECT_EQ(versions_, QStringList{"4.6"}) << "the version of the library beside the program";
    EXPECT_EQ(chosenVersion_, "4.6");
    EXPECT_TRUE(Boxes().empty());
    CConfig ini;
    ini.SetFolder(DataFolder());
    ASSERT_TRUE(ini.Load("IrvakConfigurator.ini"));
    EXPECT_EQ(ini.GetString("Main", "ServerHost"), "127.0.0.1");
    EXPECT_EQ(ini.GetString("Main", "ServerPort"), std::to_string(server_.GetPort()));
    EXPECT_EQ(ini.GetString("Main", "ServerUser"), kUser);
    EXPECT_EQ(ini.GetString("Main", "ServerVersion"), "4.6");
    // Transmitter 100 in alarm, 200 known to the server, 300 unknown; the panel has no state.
    EXPECT_TRUE(ImagesBecome({2, 1, 0, 9}));

    // The password is in no file the program or the library writes.
    std::vector<std::string> files;
    for (const std::string& folder : {DataFolder(), GetExecutableFolder()}) {
        FindFiles(folder, "*", files, true);
    }
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        if (file.ends_with(".so") || file.ends_with("_tests")) {
            continue;
        }
        std::string bytes;
        ReadWholeFile(file, bytes);
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << file;
    }
}

TEST_F(ServerConnectionTest, DisconnectIsOfferedOnlyWhileConnected) {
    EXPECT_TRUE(Enabled(CMainFrame::kCmdServerConnect));
    EXPECT_FALSE(Enabled(CMainFrame::kCmdServerDisconnect));
    Connect();
    EXPECT_FALSE(Enabled(CMainFrame::kCmdServerConnect));
    EXPECT_TRUE(Enabled(CMainFrame::kCmdServerDisconnect));
    EXPECT_TRUE(ImagesBecome({2, 1, 0, 9}));

    Frame().GetAction(CMainFrame::kCmdServerDisconnect)->trigger();
    EXPECT_TRUE(Enabled(CMainFrame::kCmdServerConnect));
    EXPECT_FALSE(Enabled(CMainFrame::kCmdServerDisconnect));
    EXPECT_TRUE(ImagesBecome({0, 0, 0, 9})) << "after a disconnect no state is known";

    // A server that goes away is noticed by the idle handler.
    Connect();
    ASSERT_TRUE(Enabled(CMainFrame::kCmdServerDisconnect));
    server_.Stop();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Enabled(CMainFrame::kCmdServerDisconnect); },
                                testsupport::kWaitLimitMs));
    EXPECT_TRUE(Enabled(CMainFrame::kCmdServerConnect));
}

TEST_F(ServerConnectionTest, AStateEventOfTheServerChangesTheTransmittersImage) {
    Connect();
    ASSERT_TRUE(ImagesBecome({2, 1, 0, 9}));
    // The alarm of transmitter 100 ends: the server tells with an event of type 2, subtype 4.
    server_.SendPush(kPushObjectChanged, ServerObject(601, 501, 0).Encode());
    server_.SendPush(kPushEvent,
                     Event(2, 4, 100).Set("ObjectID", 601).Set("ObjectState", 0).Encode());
    EXPECT_TRUE(ImagesBecome({1, 1, 0, 9}));
}

TEST_F(ServerConnectionTest, TheStationThreadsNeverWaitForTheWindow) {
    Connect();
    ASSERT_TRUE(ImagesBecome({2, 1, 0, 9}));
    server_.SendPush(kPushObjectChanged, ServerObject(601, 501, 0).Encode());
    // The library takes the push in, without the GUI thread running anything queued for it.
    CRVC_Adapter* adapter = Frame().GetStationConnection().GetAdapter();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        CServerStatusSource::ObjectRecord first;
        return adapter->GetObjectByDeviceId(501, first) && first.state == 0;
    }));
    // A refresh asked on another thread returns while the GUI thread does nothing ...
    CServerStateListener& listener = Frame().GetStateListener();
    auto asked = std::async(std::launch::async, [&] {
        listener.RefreshDeviceState(100);
        listener.RefreshAllDeviceStates();
    });
    ASSERT_EQ(asked.wait_for(testsupport::kWaitLimit), std::future_status::ready);
    EXPECT_EQ(Images(), (std::vector<int>{2, 1, 0, 9})) << "nothing was done on that thread";
    // ... and is carried out on the GUI thread.
    EXPECT_TRUE(ImagesBecome({1, 1, 0, 9}));
}

// Counts the calls queued into the GUI thread that it has carried out.
class QueuedCallCounter : public QObject {
public:
    QueuedCallCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCallCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }

private:
    int count_ = 0;
};

// The station threads ask for refreshes far faster than the window shows them: the window's work
// grows with the devices named, not with the requests, and it ends showing each last state.
TEST_F(ServerConnectionTest, AFloodOfRefreshesCostsTheWindowACallPerDevice) {
    Connect();
    ASSERT_TRUE(ImagesBecome({2, 1, 0, 9}));
    // The server's objects change without a word to the program; the library takes them in.
    server_.SendPush(kPushObjectChanged, ServerObject(601, 501, 0).Encode());
    server_.SendPush(kPushObjectChanged, ServerObject(602, 502, kAlarm).Encode());
    CRVC_Adapter* adapter = Frame().GetStationConnection().GetAdapter();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            CServerStatusSource::ObjectRecord first;
            CServerStatusSource::ObjectRecord second;
            return adapter->GetObjectByDeviceId(501, first) &&
                   adapter->GetObjectByDeviceId(502, second) && first.state == 0 &&
                   second.state == kAlarm;
        },
        testsupport::kWaitLimitMs));
    QueuedCallCounter calls;
    CServerStateListener& listener = Frame().GetStateListener();
    auto asked = std::async(std::launch::async, [&] {
        for (int n = 0; n < 2000; ++n) {
            for (int32_t deviceId : {100, 200, 300, 400}) {
                listener.RefreshDeviceState(deviceId);
            }
            if (n % 100 == 0) {
                listener.RefreshAllDeviceStates();
            }
        }
    });
    ASSERT_EQ(asked.wait_for(testsupport::kWaitLimit), std::future_status::ready);
    EXPECT_TRUE(ImagesBecome({1, 2, 0, 9}));
    QCoreApplication::processEvents();  // whatever is still queued
    // A few drains of 10 ms, and a refresh of each of the two items whose state changed: calls
    // that the devices named bound, not the 8,020 requests.
    EXPECT_LE(calls.Count(), 10);
}

TEST_F(ServerConnectionTest, AFailedLoginShowsTheLibrarysReason) {
    Connect("wrong");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Ошибка");
    EXPECT_FALSE(Boxes()[0].text.isEmpty());
    EXPECT_TRUE(Enabled(CMainFrame::kCmdServerConnect));
    EXPECT_FALSE(Enabled(CMainFrame::kCmdServerDisconnect));
    EXPECT_EQ(Images(), (std::vector<int>{0, 0, 0, 9}));
}

}  // namespace
