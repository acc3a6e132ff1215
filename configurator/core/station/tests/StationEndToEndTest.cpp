// The station adapter end to end: the real RV_ServerClientLib.so beside this test, the station
// server simulator on 127.0.0.1 and, behind its transparent request, the transmitter
// simulator's command engine.

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ChannelTestSupport.h"
#include "DeviceEngine.h"
#include "EngineFakeDevice.h"
#include "StationServerSim.h"
#include "StationTestSupport.h"
#include "channels/LanConnectorDevice.h"
#include "protocol/RequestPacket.h"
#include "station/RVC_ClientProxy.h"
#include "station/ServerRecords.h"
#include "station/ServerStateListener.h"
#include "station/StationConnection.h"

namespace {

using namespace stationtest;
using stationsim::RecordKind;
using stationsim::SimRecord;

// The longest a test holds the event thread: a test that pushes thousands of events does so
// within it even under a sanitizer.
constexpr auto kHoldLimit = kWaitLimit;

// Records what the adapter asks to refresh.
class RecordingListener : public CServerStateListener {
public:
    void RefreshDeviceState(int32_t deviceId) override {
        if (deviceId == noMemoryFor_) {
            throw std::bad_alloc();
        }
        std::unique_lock<std::mutex> lock(lock_);
        devices_.push_back(deviceId);
        changed_.notify_all();
        // Told while held: the event thread reads no further until released.
        changed_.wait_for(lock, kHoldLimit, [&] { return heldAt_ != deviceId; });
    }
    void RefreshAllDeviceStates() override {
        if (noMemoryForAll_) {
            throw std::bad_alloc();
        }
        std::lock_guard<std::mutex> lock(lock_);
        ++all_;
        changed_.notify_all();
    }
    bool WaitFor(const std::function<bool(const std::vector<int32_t>&, int)>& condition) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, kWaitLimit, [&] { return condition(devices_, all_); });
    }
    std::vector<int32_t> Devices() {
        std::lock_guard<std::mutex> lock(lock_);
        return devices_;
    }
    int All() {
        std::lock_guard<std::mutex> lock(lock_);
        return all_;
    }

    // Holds the event thread when that device's state is refreshed, until Release.
    void HoldAt(int32_t deviceId) {
        std::lock_guard<std::mutex> lock(lock_);
        heldAt_ = deviceId;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(lock_);
            heldAt_.reset();
        }
        changed_.notify_all();
    }

    // Memory runs out as that device's state is refreshed, or every state.
    void RunOutOfMemoryFor(int32_t deviceId) { noMemoryFor_ = deviceId; }
    void RunOutOfMemoryForAll() { noMemoryForAll_ = true; }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int32_t> devices_;
    int all_ = 0;
    std::optional<int32_t> heldAt_;
    std::atomic<int32_t> noMemoryFor_{-1};
    std::atomic<bool> noMemoryForAll_{false};
};

// A device that answers every request with nothing.
class CEmptyDevice : public stationsim::IFakeDevice {
public:
    bool Transact(std::span<const uint8_t>, stationsim::Bytes& answer, std::string&) override {
        answer.clear();
        return true;
    }
};

stationsim::DataSet MakeDataSet() {
    stationsim::DataSet data;
    data.devices.push_back(
        SimRecord(RecordKind::Device).Set("ID", 201).Set("Number", 1).SetText("Name", "Прибор 1"));
    data.objects.push_back(SimRecord(RecordKind::Object)
                               .Set("ID", 101)
                               .Set("Number", 1)
                               .Set("DeviceID", 201)
                               .SetText("Name", "Объект 1")
                               .SetText("Settings", "Timer.2=30\r\nTimer.3=0"));
    return data;
}

size_t CountThreads() {
    size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(tasks);
    }
    return count;
}

class StationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(LoadServerClientLibraries(), 1u);
        library_ = GetFirstServerClientLibrary();
        server_.SetDataSet(MakeDataSet());
        server_.SetDevice(std::make_shared<stationsim::CEngineFakeDevice>(engine_));
        ASSERT_TRUE(server_.Start());
        connector_.SetChannel(&channel_);
    }

    CStationConnection::Login MakeLogin(const std::string& password = "пароль") const {
        return {"127.0.0.1", server_.GetPort(), "оператор", password};
    }
    void Connect() {
        std::string error;
        ASSERT_EQ(connection_.Connect(library_, MakeLogin(), error),
                  CStationConnection::Result::kConnected)
            << error;
    }
    // Opens the LAN channel and sends command 14, which is to fail; the lines posted for it.
    std::vector<std::string> FailingCommandLines() {
        connector_.SetDeviceId(1234);
        EXPECT_TRUE(connector_.Open());
        TakeLines(connector_);
        CRequestPacket packet;
        packet.InitCommand(0, 14, 100);
        EXPECT_FALSE(connector_.Transact(&packet));
        return TakeLines(connector_);
    }
    int TransparentRequests() const {
        int count = 0;
        for (uint32_t code : server_.GetRequestCodes()) {
            count += code == stationsim::kReqTransparent ? 1 : 0;
        }
        return count;
    }

    // The event thread is held as it tells an event of device 1.
    void HoldTheEventThread() {
        listener_.HoldAt(1);
        server_.SendPush(kPushEvent, Event(2, 4, 1).Encode());
        ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return !devices.empty(); }));
    }

    CRVC_ClientProxy* library_ = nullptr;
    std::shared_ptr<devsim::CDeviceEngine> engine_ = std::make_shared<devsim::CDeviceEngine>();
    stationsim::CStationServerSim server_{"оператор", "пароль"};
    RecordingListener listener_;
    CLanConnectorDevice channel_{nullptr, "Channel.Lan"};
    CConnector connector_;
    CStationConnection connection_{
        &listener_, [this](CRVC_Adapter* adapter) { channel_.SetServerClient(adapter); }};
};

TEST_F(StationEndToEnd, LanChannelCarriesCommandsThroughTheLibrary) {
    Connect();
    EXPECT_TRUE(connection_.IsConnected());
    EXPECT_EQ(channel_.GetServerClient(), connection_.GetAdapter());
    connector_.SetDeviceId(1234);
    ASSERT_TRUE(connector_.Open());
    EXPECT_EQ(
        TakeLines(connector_),
        (std::vector<std::string>{
            "0|-1|Открытие соединения (Соединение через TCP/IP сервера ПЦН) ...", "1|-1| - OK"}));

    CRequestPacket write;
    write.InitCommand(0, 3, 100);
    write.GetPayload().AppendBytes("\x01\x02\x03", 3);
    ASSERT_TRUE(connector_.Transact(&write)) << TakeLines(connector_).back();
    CRequestPacket read;
    read.InitCommand(0, 4, 100);
    ASSERT_TRUE(connector_.Transact(&read)) << TakeLines(connector_).back();
    const CByteBuffer& answer = read.GetAnswer();
    EXPECT_EQ(
        std::vector<uint8_t>(answer.GetCurrent(), answer.GetCurrent() + answer.GetRemaining()),
        (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(connector_.Close());

    // Two transparent requests reached the device, plain, with the channel's device ID.
    EXPECT_EQ(TransparentRequests(), 2);
    const auto requests = engine_->GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].plain);
    EXPECT_EQ(requests[0].deviceId, 1234u);
    EXPECT_EQ(requests[0].code, 3);
    EXPECT_EQ(requests[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(requests[1].code, 4);
}

TEST_F(StationEndToEnd, OpenNeedsAConnectedSession) {
    connector_.SetDeviceId(1234);
    EXPECT_FALSE(connector_.Open());  // no session yet
    EXPECT_EQ(TakeLines(connector_).back(), "2|-1|Необходимо установить соединение с сервером ПЦН");

    Connect();
    const int refreshes = listener_.All();
    connection_.Disconnect();
    EXPECT_FALSE(connection_.IsConnected());
    EXPECT_EQ(listener_.All(), refreshes + 1);
    connector_.SetDeviceId(1234);
    EXPECT_FALSE(connector_.Open());  // the session is closed
    EXPECT_EQ(TakeLines(connector_).back(), "2|-1|Необходимо установить соединение с сервером ПЦН");
    EXPECT_EQ(TransparentRequests(), 0);
}

TEST_F(StationEndToEnd, AnEmptyServerAnswerIsTooShort) {
    server_.SetDevice(std::make_shared<CEmptyDevice>());
    Connect();
    EXPECT_EQ(FailingCommandLines(), std::vector<std::string>{"2|14|Неверный формат ответа"});
    EXPECT_EQ(TransparentRequests(), 1);
}

TEST_F(StationEndToEnd, TheServersErrorTextReachesTheProgressList) {
    engine_->AddFault({devsim::Fault::kSilent, 9, 14, 1, 0});
    Connect();
    // Sent as windows-1251 by the server, read as UTF-8 by the program.
    EXPECT_EQ(FailingCommandLines(),
              std::vector<std::string>{std::string("2|14|") +
                                       stationsim::CEngineFakeDevice::kTextNoAnswer});
}

TEST_F(StationEndToEnd, ConnectFailures) {
    std::string error;
    EXPECT_EQ(connection_.Connect(nullptr, MakeLogin(), error),
              CStationConnection::Result::kNoLibrary);
    EXPECT_EQ(error, "Невозможно загрузить библиотеку клиента ПЦН");
    EXPECT_EQ(connection_.GetAdapter(), nullptr);

    EXPECT_EQ(connection_.Connect(library_, MakeLogin("неверный"), error),
              CStationConnection::Result::kOpenFailed);
    EXPECT_EQ(error, "Неверное имя пользователя или пароль");
    ASSERT_NE(connection_.GetAdapter(), nullptr);  // the adapter stays
    EXPECT_EQ(listener_.All(), 0);                 // nothing to refresh
    EXPECT_EQ(server_.GetLoginCount(), 0u);

    // A login the library refuses before trying tells its own reason, not the one before it
    // (the library hands out the same session again, which still holds that text).
    struct Case {
        const char* name;
        std::string host;
        int32_t port;
        std::string error;
    };
    const Case cases[] = {
        {"no address", "", server_.GetPort(),
         "Не задан параметр «Адрес сервера»: задайте его в окне «Соединение с сервером»"},
        {"port 0", "127.0.0.1", 0,
         "Неверно задан параметр «Порт сервера»: задайте его в окне «Соединение с сервером»"},
        {"port above 65535", "127.0.0.1", 65536,
         "Неверно задан параметр «Порт сервера»: задайте его в окне «Соединение с сервером»"},
        {"neither", "", 0,
         "Не задан параметр «Адрес сервера», неверно задан параметр «Порт сервера»: задайте их "
         "в окне «Соединение с сервером»"},
        {"line break in the address", "127.0.0.1\nhost", server_.GetPort(),
         "Недопустимые символы в параметрах соединения с сервером"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_.Connect(library_, MakeLogin("неверный"), error),
                  CStationConnection::Result::kOpenFailed);
        CStationConnection::Login login = MakeLogin();
        login.host = c.host;
        login.port = c.port;
        EXPECT_EQ(connection_.Connect(library_, login, error),
                  CStationConnection::Result::kOpenFailed)
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(StationEndToEnd, RecordsOfTheServerAsUtf8) {
    Connect();
    CRVC_Adapter& adapter = *connection_.GetAdapter();
    std::string xml;
    ASSERT_EQ(adapter.GetDeviceByNumber(1, xml), 0);
    CRV_DeviceData device;
    ASSERT_TRUE(device.LoadFromServerText(xml)) << xml;
    EXPECT_EQ(device.id, 201u);
    EXPECT_EQ(device.name, "Прибор 1");
    ASSERT_EQ(adapter.GetObjectByDeviceId(201, xml), 0);
    CRV_ObjectData object;
    ASSERT_TRUE(object.LoadFromServerText(xml)) << xml;
    EXPECT_EQ(object.name, "Объект 1");
    EXPECT_EQ(object.settings, "Timer.2=30\r\nTimer.3=0");
    EXPECT_EQ(adapter.GetDeviceByNumber(2, xml), 1);
}

TEST_F(StationEndToEnd, ServerEventsAndNotificationsReachTheListener) {
    Connect();
    EXPECT_EQ(listener_.All(), 1);  // the login refreshed every device
    const auto event = [](int type, int subType, int deviceNumber) {
        return Event(type, subType, deviceNumber).Encode();
    };
    ASSERT_EQ(server_.SendPush(kPushEvent, event(2, 4, 77)), 1u);
    server_.SendPush(kPushEvent, event(2, 6, 66));
    server_.SendPush(kPushEvent, event(3, 4, 33));
    server_.SendPush(kPushEvent, event(2, 5, 55));
    server_.SendPush(kPushEvent, event(2, 4, 99));
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return devices.size() >= 3; }));
    EXPECT_EQ(listener_.Devices(), (std::vector<int32_t>{77, 55, 99}));

    // Device added (9) and deleted (10) refresh everything; a changed device (11) does not.
    const auto device = SimRecord(RecordKind::Device).Set("ID", 300).Set("Number", 9).Encode();
    server_.SendPush(kPushDeviceAdded, device);
    server_.SendPush(kPushDeviceChanged, device);
    server_.SendPush(kPushDeviceDeleted, device);
    ASSERT_TRUE(listener_.WaitFor([](const auto&, int all) { return all >= 3; }));
    server_.SendPush(kPushEvent, event(2, 4, 11));  // a marker: the pushes before it are done
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return devices.size() >= 4; }));
    EXPECT_EQ(listener_.All(), 3);
}

TEST_F(StationEndToEnd, AnEventLargerThanTheBufferHoldsBackNoOther) {
    Connect();
    // Its text (the data as hex) is longer than the 65536-byte event buffer.
    server_.SendPush(kPushEvent,
                     Event(2, 4, 88).SetBytes("Data", stationsim::Bytes(40000, 0x5A)).Encode());
    server_.SendPush(kPushEvent, Event(2, 5, 89).Encode());
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return devices.size() >= 2; }));
    EXPECT_EQ(listener_.Devices(), (std::vector<int32_t>{88, 89}));
}

// An event too large for even the largest buffer goes with the rest of the queue, so that it
// holds back no later event, and what the dropped events told is read again.
TEST_F(StationEndToEnd, AnEventTooLargeForAnyBufferIsDroppedAndTheStatesReadAgain) {
    constexpr size_t kLargest = 256 * 1024;
    std::unique_ptr<CRVC_Adapter> adapter = library_->CreateAdapter(&listener_, kLargest);
    ASSERT_NE(adapter, nullptr);
    adapter->StartEvents();
    const CStationConnection::Login login = MakeLogin();
    ASSERT_EQ(adapter->Open(login.host, login.port, login.user, login.password), RVC_OK);
    // Its text, the data as hex, is longer than the largest buffer.
    server_.SendPush(
        kPushEvent,
        Event(2, 4, 88).SetBytes("Data", stationsim::Bytes(kLargest / 2, 0x5A)).Encode());
    ASSERT_TRUE(listener_.WaitFor([](const auto&, int all) { return all == 1; }));
    server_.SendPush(kPushEvent, Event(2, 5, 89).Encode());
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return !devices.empty(); }));
    EXPECT_EQ(listener_.Devices(), std::vector<int32_t>{89});
    EXPECT_EQ(listener_.All(), 1);
}

// A reader that falls far behind the server: the library drops the events it cannot keep and
// says so, and the adapter has every device state read again instead.
TEST_F(StationEndToEnd, AReaderFarBehindLosesTheQueuedEventsAndReadsEveryStateAgain) {
    Connect();
    const int all = listener_.All();
    ASSERT_NO_FATAL_FAILURE(HoldTheEventThread());
    // More events than the 10,000 the library keeps for a reader arrive while the event thread
    // is held: the library's word makes every state read again before the thread reads on.
    constexpr int kEvents = 10500;
    for (int n = 1; n <= kEvents; ++n) {
        server_.SendPush(kPushEvent, Event(2, 5, 1000 + n).Encode());
    }
    ASSERT_TRUE(listener_.WaitFor([all](const auto&, int now) { return now == all + 1; }));
    listener_.Release();
    // It reads what the library kept: the last events, or as many in a row as it reads before
    // it has every state read again instead (more than once, when it catches up with the
    // library while the last events still come in).
    ASSERT_TRUE(listener_.WaitFor([all](const auto& devices, int now) {
        return devices.back() == 1000 + kEvents || now >= all + 2;
    }));
    EXPECT_LT(listener_.Devices().size(), static_cast<size_t>(kEvents) / 2);
}

// An event thread that reads event after event without finding the library's queue empty is
// behind the server: it drops the rest and has every device state read again, which tells the
// same at the cost of one refresh of each device.
TEST_F(StationEndToEnd, AnEventThreadBehindTheServerReadsEveryStateInstead) {
    Connect();
    const int all = listener_.All();
    ASSERT_NO_FATAL_FAILURE(HoldTheEventThread());
    constexpr int kBehind = static_cast<int>(CRVC_Adapter::kMaxEventsInARow) + 500;
    for (int n = 1; n <= kBehind; ++n) {
        server_.SendPush(kPushEvent, Event(2, 5, 1000 + n).Encode());
    }
    // A device added after them: once its word has come, the library holds every event.
    server_.SendPush(kPushDeviceAdded, SimRecord(RecordKind::Device).Set("ID", 300).Encode());
    ASSERT_TRUE(listener_.WaitFor([all](const auto&, int now) { return now == all + 1; }));
    listener_.Release();
    ASSERT_TRUE(listener_.WaitFor([all](const auto&, int now) { return now == all + 2; }));
    server_.SendPush(kPushEvent, Event(2, 5, 99).Encode());
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return devices.back() == 99; }));
    // The held event and the next ones in a row, then the event after the refresh.
    std::vector<int32_t> expected = {1};
    for (int n = 1; n < static_cast<int>(CRVC_Adapter::kMaxEventsInARow); ++n) {
        expected.push_back(1000 + n);
    }
    expected.push_back(99);
    EXPECT_EQ(listener_.Devices(), expected);
    EXPECT_EQ(listener_.All(), all + 2);
}

// An event that memory runs out for while it is told does not end the event thread: the queued
// events go, every device state is read again, and later events are told.
TEST_F(StationEndToEnd, AnEventThatMemoryRunsOutForIsDroppedAndTheStatesReadAgain) {
    Connect();
    ASSERT_TRUE(WaitUntil([&] { return connection_.GetAdapter()->IsEventThreadRunning(); }));
    const int all = listener_.All();
    listener_.RunOutOfMemoryFor(88);
    server_.SendPush(kPushEvent, Event(2, 4, 88).Encode());
    ASSERT_TRUE(listener_.WaitFor([all](const auto&, int now) { return now > all; }));
    server_.SendPush(kPushEvent, Event(2, 5, 89).Encode());
    ASSERT_TRUE(listener_.WaitFor([](const auto& devices, int) { return !devices.empty(); }));
    EXPECT_EQ(listener_.Devices(), std::vector<int32_t>{89});
    EXPECT_EQ(listener_.All(), all + 1);
    EXPECT_TRUE(connection_.GetAdapter()->IsEventThreadRunning());
}

// A notification that memory runs out for on the library's thread is dropped with a word, and
// later events are told.
TEST_F(StationEndToEnd, ANotificationThatMemoryRunsOutForIsDroppedWithAWord) {
    Connect();
    listener_.RunOutOfMemoryForAll();
    testing::internal::CaptureStderr();
    server_.SendPush(kPushDeviceAdded,
                     SimRecord(RecordKind::Device).Set("ID", 300).Set("Number", 9).Encode());
    server_.SendPush(kPushEvent, Event(2, 4, 11).Encode());  // told after the notification
    const bool told = listener_.WaitFor([](const auto& devices, int) { return !devices.empty(); });
    const std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(told);
    EXPECT_EQ(listener_.Devices(), std::vector<int32_t>{11});
    EXPECT_NE(stderrText.find("Station notification: out of memory, a notification is dropped"),
              std::string::npos)
        << stderrText;
}

TEST_F(StationEndToEnd, ConnectingTwiceLeavesOneAdapterAndOneThread) {
    Connect();
    const int32_t handle = connection_.GetAdapter()->GetHandle();
    ASSERT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 1; }));
    const size_t threads = CountThreads();

    Connect();
    CRVC_Adapter* second = connection_.GetAdapter();
    EXPECT_TRUE(second->IsEventThreadRunning());
    // The first adapter closed its session, which the library handed out again.
    EXPECT_EQ(second->GetHandle(), handle);
    EXPECT_EQ(channel_.GetServerClient(), second);
    EXPECT_EQ(server_.GetLoginCount(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() == threads; }))
        << CountThreads() << " threads, " << threads << " before";
}

TEST_F(StationEndToEnd, StoppingWhileTheServerIsSilentReturnsPromptly) {
    Connect();
    CRVC_Adapter* adapter = connection_.GetAdapter();
    ASSERT_TRUE(WaitUntil([&] { return adapter->IsEventThreadRunning(); }));
    server_.SetFault(stationsim::Fault::Silent);
    const auto start = std::chrono::steady_clock::now();
    connection_.Reset();
    // Well before the library's request time-out (a minute), which a wait for the server takes.
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kWaitLimit / 2);
    EXPECT_EQ(connection_.GetAdapter(), nullptr);
    EXPECT_EQ(channel_.GetServerClient(), nullptr);
}

}  // namespace
