// The main window when the station server drops the connection and the library logs in again by
// itself, end to end: the copy of RV_ServerClientLib.so beside this test, whose worker checks the
// connection a fraction of a second after it falls quiet, and the station server simulator on
// 127.0.0.1.
#include <QLabel>

#include <algorithm>
#include <chrono>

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

// The library finds the loss and connects again at once, but the new login waits: the server
// has frozen, or it closed the connection while a keep-alive waited for its answer. Until that
// login has loaded the server's lists, the window shows no state the lost connection told, though
// a socket is open again.
TEST_F(ServerReconnectionTest, NoServerStateIsShownWhileTheNewLoginWaits) {
    const struct {
        const char* what;
        bool closedDuringTheKeepAlive;
    } cases[] = {{"a server that stops answering", false},
                 {"a connection closed while a keep-alive waits", true}};
    Connect();
    int32_t alarmed = 501;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ImagesBecome(
            alarmed == 501 ? std::vector<int>{2, 1, 0, 9} : std::vector<int>{1, 2, 0, 9}, kLongMs));
        const size_t loginsBefore = server_.GetLoginCount();
        const auto loginRequests = [this] {
            const auto codes = server_.GetRequestCodes();
            return std::count(codes.begin(), codes.end(), stationsim::kReqLogin);
        };
        const auto requestsBefore = loginRequests();
        server_.HoldAnswers(stationsim::kReqLogin);
        const size_t keepAlivesBefore = server_.GetKeepAliveCount();
        server_.SetFault(stationsim::Fault::IgnoreKeepAlives);
        if (c.closedDuringTheKeepAlive) {
            ASSERT_TRUE(
                server_.WaitUntil([&] { return server_.GetKeepAliveCount() > keepAlivesBefore; },
                                  std::chrono::milliseconds(kLongMs)));
            server_.DropConnections();
        }
        // The library is connected again and its login waits for the server.
        ASSERT_TRUE(server_.WaitUntil([&] { return loginRequests() > requestsBefore; },
                                      std::chrono::milliseconds(kLongMs)));
        EXPECT_TRUE(ImagesBecome({0, 0, 0, 9}, kLongMs)) << ::testing::PrintToString(Images());
        EXPECT_TRUE(StatusBecomes("Соединение с сервером ПЦН потеряно"));
        EXPECT_TRUE(CommandsSay(false));

        // Meanwhile the alarm moves to the other object; the login goes through and the window
        // shows the server's present states.
        alarmed = alarmed == 501 ? 502 : 501;
        stationsim::DataSet data;
        data.devices = {ServerDevice(501, 100), ServerDevice(502, 200)};
        data.objects = {ServerObject(601, 501, alarmed == 501 ? kAlarm : 0),
                        ServerObject(602, 502, alarmed == 502 ? kAlarm : 0)};
        server_.SetDataSet(data);
        server_.SetFault(stationsim::Fault::None);
        server_.ReleaseAnswers();
        ASSERT_TRUE(server_.WaitUntil([&] { return server_.GetLoginCount() > loginsBefore; },
                                      std::chrono::milliseconds(kLongMs)));
        EXPECT_TRUE(ImagesBecome(
            alarmed == 501 ? std::vector<int>{2, 1, 0, 9} : std::vector<int>{1, 2, 0, 9}, kLongMs))
            << ::testing::PrintToString(Images());
        EXPECT_TRUE(StatusBecomes("Соединение с сервером ПЦН восстановлено"));
        EXPECT_TRUE(CommandsSay(true));
    }
}

}  // namespace
