// The main window when the station server drops the connection and the library logs in again by
// itself, end to end: the copy of RV_ServerClientLib.so beside this test, whose worker checks the
// connection a fraction of a second after it falls quiet, and the station server simulator on
// 127.0.0.1.
#include <QLabel>

#include "ServerConnectionFixture.h"

namespace {

using namespace stationtest;
using uitest::ServerConnectionTest;

// Waits for the library's losses and logins, which a loaded machine may slow down.
constexpr int kLongMs = 30000;

class ServerReconnectionTest : public ServerConnectionTest {
protected:
    QString StatusText() const {
        auto* label = Frame().findChild<QLabel*>("statusReady");
        return label != nullptr ? label->text() : QString();
    }
    bool StatusBecomes(const QString& text) {
        return QTest::qWaitFor([&] { return StatusText() == text; }, kLongMs);
    }
    bool CommandsSay(bool connected) {
        return QTest::qWaitFor(
            [&] {
                return Enabled(CMainFrame::kCmdServerConnect) == !connected &&
                       Enabled(CMainFrame::kCmdServerDisconnect) == connected;
            },
            kLongMs);
    }
};

TEST_F(ServerReconnectionTest, ALostConnectionShowsNoServerStateUntilTheLibraryLogsInAgain) {
    Connect();
    ASSERT_TRUE(ImagesBecome({2, 1, 0, 9}, kLongMs));
    EXPECT_EQ(StatusText(), "Готов");

    // The server goes away: no state it told is shown, the commands offer a new connection and
    // the status bar says what happened.
    server_.StopListening();
    server_.DropConnections();
    ASSERT_TRUE(ImagesBecome({0, 0, 0, 9}, kLongMs));
    EXPECT_TRUE(StatusBecomes("Соединение с сервером ПЦН потеряно"));
    EXPECT_TRUE(CommandsSay(false));

    // Meanwhile the alarm of transmitter 100 ends and the object of 200 goes into alarm. The
    // library logs in again by itself, and the window shows the server's present states.
    stationsim::DataSet data;
    data.devices = {ServerDevice(501, 100), ServerDevice(502, 200)};
    data.objects = {ServerObject(601, 501, 0), ServerObject(602, 502, kAlarm)};
    server_.SetDataSet(data);
    ASSERT_TRUE(server_.StartListening());
    ASSERT_TRUE(ImagesBecome({1, 2, 0, 9}, kLongMs));
    EXPECT_TRUE(StatusBecomes("Соединение с сервером ПЦН восстановлено"));
    EXPECT_TRUE(CommandsSay(true));
    EXPECT_TRUE(Boxes().empty()) << "no box for a connection that came back";

    // The user's own command puts the status bar back.
    Frame().GetAction(CMainFrame::kCmdServerDisconnect)->trigger();
    EXPECT_EQ(StatusText(), "Готов");
    EXPECT_TRUE(ImagesBecome({0, 0, 0, 9}, kLongMs));
}

}  // namespace
