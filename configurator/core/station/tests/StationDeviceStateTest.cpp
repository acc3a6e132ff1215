// Server states of the device helper's transmitters fed by the station adapter, through the real
// RV_ServerClientLib.so and the station simulator, observed through the headless user interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "StationServerSim.h"
#include "StationTestSupport.h"
#include "base/FileHelpers.h"
#include "station/DeviceStateUpdater.h"
#include "station/RVC_ClientProxy.h"
#include "station/StateRefreshQueue.h"
#include "station/StationConnection.h"

namespace {

using namespace stationtest;
using stationsim::RecordKind;
using stationsim::SimRecord;

class StationDeviceState : public devicetest::HelperFixture {
protected:
    void SetUp() override {
        THelperFixture::SetUp();
        ASSERT_GE(LoadServerClientLibraries(), 1u);
        stationsim::DataSet data;
        // Transmitter 100: device 501 with an alarm; transmitter 200: device 502, quiet.
        data.devices = {ServerDevice(501, 100), ServerDevice(502, 200)};
        data.objects = {ServerObject(601, 501, kAlarm), ServerObject(602, 502, 0)};
        server_.SetDataSet(data);
        ASSERT_TRUE(server_.Start());
        ASSERT_NO_FATAL_FAILURE(Start());
        first_ = Add("SPI.TEST.01", 100, -1);
        second_ = Add("SPI.TEST.01", 200, -1);
        third_ = Add("SPI.TEST.01", 300, -1);
        Add("PKP.TEST.01", 100, 100, 1, 1);  // same DeviceID below the first: no server state
        updater_ = std::make_unique<CDeviceStateUpdater>(*helper_);
        connection_ = std::make_unique<CStationConnection>(updater_.get(),
                                                           CDeviceStateUpdater::BindTo(*helper_));
    }
    void TearDown() override { connection_.reset(); }

    void Connect() {
        ASSERT_NO_FATAL_FAILURE(stationtest::ConnectAsOperator(*connection_, server_.GetPort()));
    }
    // The object IDs of the tree refreshes since the last call.
    std::vector<int32_t> TakeRefreshes() {
        std::vector<int32_t> ids;
        for (const auto& call : ui_.GetCalls(CUserInterfaceRecorder::CallKind::kTreeRefresh)) {
            ids.push_back(call.objectId);
        }
        ui_.ClearCalls();
        return ids;
    }
    // Waits for `count` tree refreshes and takes them, sorted.
    std::vector<int32_t> WaitForRefreshes(size_t count) {
        EXPECT_TRUE(WaitUntil([&] {
            return ui_.GetCalls(CUserInterfaceRecorder::CallKind::kTreeRefresh).size() >= count;
        }));
        std::vector<int32_t> ids = TakeRefreshes();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<int32_t> States() const {
        return {first_->GetServerState(), second_->GetServerState(), third_->GetServerState()};
    }
    void PushObjectState(int64_t id, int64_t deviceId, int64_t state) {
        server_.SendPush(kPushObjectChanged, ServerObject(id, deviceId, state).Encode());
    }
    void PushEvent(int subType, int64_t deviceNumber, int64_t objectId, int64_t objectState) {
        server_.SendPush(kPushEvent, Event(2, subType, deviceNumber)
                                         .Set("ObjectID", objectId)
                                         .Set("ObjectState", objectState)
                                         .Encode());
    }

    stationsim::CStationServerSim server_{"operator", "secret"};
    CDeviceObject* first_ = nullptr;
    CDeviceObject* second_ = nullptr;
    CDeviceObject* third_ = nullptr;
    std::unique_ptr<CDeviceStateUpdater> updater_;
    std::unique_ptr<CStationConnection> connection_;
};

TEST_F(StationDeviceState, ConnectAndDisconnectRefreshEveryTransmitter) {
    ui_.ClearCalls();
    Connect();
    EXPECT_EQ(States(), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(TakeRefreshes(),
              (std::vector<int32_t>{first_->GetObjectId(), second_->GetObjectId()}));
    EXPECT_EQ(helper_->GetLanChannel().GetServerClient(), connection_->GetAdapter());

    connection_->Disconnect();
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(TakeRefreshes(),
              (std::vector<int32_t>{first_->GetObjectId(), second_->GetObjectId()}));

    connection_->Reset();  // the helper no longer reads from a stopped adapter
    EXPECT_EQ(helper_->GetLanChannel().GetServerClient(), nullptr);
    EXPECT_FALSE(helper_->RefreshServerStatus(first_));
}

TEST_F(StationDeviceState, StateEventsRefreshTheirDevice) {
    Connect();
    TakeRefreshes();
    // Subtype 4 carries the object's new state: the first transmitter's alarm ends.
    PushEvent(4, 100, 601, 0);
    EXPECT_EQ(WaitForRefreshes(1), std::vector<int32_t>{first_->GetObjectId()});
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 0}));

    // The second transmitter's object goes into alarm without a word to the program. A subtype
    // 6 event for it refreshes nothing: the next refresh is that of the first transmitter, whose
    // subtype 4 event follows.
    PushObjectState(602, 502, kAlarm);
    PushEvent(6, 200, 602, kAlarm);
    PushEvent(4, 100, 601, kAlarm);
    EXPECT_EQ(WaitForRefreshes(1), std::vector<int32_t>{first_->GetObjectId()});
    EXPECT_EQ(States(), (std::vector<int32_t>{2, 1, 0}));
    // A subtype 5 event refreshes it.
    PushEvent(5, 200, 602, kAlarm);
    EXPECT_EQ(WaitForRefreshes(1), std::vector<int32_t>{second_->GetObjectId()});
    EXPECT_EQ(States(), (std::vector<int32_t>{2, 2, 0}));
}

TEST_F(StationDeviceState, DevicesAddedOrDeletedOnTheServerRefreshEveryone) {
    Connect();
    TakeRefreshes();
    // The first transmitter's object changes quietly (its alarm ends); then a device for the
    // third transmitter appears: both refresh.
    PushObjectState(601, 501, 0);
    server_.SendPush(kPushDeviceAdded, ServerDevice(503, 300).Encode());
    EXPECT_EQ(WaitForRefreshes(2),
              (std::vector<int32_t>{first_->GetObjectId(), third_->GetObjectId()}));
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));

    server_.SendPush(kPushDeviceDeleted, ServerDevice(503, 300).Encode());
    EXPECT_EQ(WaitForRefreshes(1), std::vector<int32_t>{third_->GetObjectId()});
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 0}));
}

// The refresh walk reads every object's DeviceID on the adapter's thread while a job's worker
// writes configuration keys of the same objects (a new transmitter's version, a password taken
// by the device): neither may see the other's half-done change.
TEST_F(StationDeviceState, RefreshesReadWhatAJobWritesSafely) {
    constexpr int kKeys = 300;
    std::atomic<bool> written{false};
    std::thread worker([&] {
        for (int n = 0; n < kKeys; ++n) {
            first_->SetConfigValue("Key." + std::to_string(n), std::string(40, 'k'));
        }
        written = true;
    });
    for (int walk = 0; walk < 100000 && !written; ++walk) {
        updater_->RefreshDeviceState(-5);  // no such device: the walk reads every DeviceID
    }
    worker.join();
    EXPECT_EQ(first_->GetDeviceID(), 100);
    std::string value;
    EXPECT_TRUE(first_->GetConfigValue("Key." + std::to_string(kKeys - 1), value));
    EXPECT_EQ(value, std::string(40, 'k'));
}

// The same through the copy of the library whose worker checks the connection, and logs in again,
// a fraction of a second after it falls quiet instead of a minute.
class StationConnectionLoss : public StationDeviceState {
protected:
    static constexpr auto kLong = std::chrono::seconds(30);

    void SetUp() override {
        StationDeviceState::SetUp();
        ASSERT_TRUE(quick_.Load(GetExecutableFolder() + "/../station_quick/RV_ServerClientLib.so"));
    }
    void ConnectQuickly() {
        std::string error;
        ASSERT_EQ(connection_->Connect(
                      &quick_, {"127.0.0.1", server_.GetPort(), "operator", "secret"}, error),
                  CStationConnection::Result::kConnected)
            << error;
    }
    bool StatesBecome(const std::vector<int32_t>& states) {
        const auto deadline = std::chrono::steady_clock::now() + kLong;
        while (States() != states) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Outlives the connection: the fixture's TearDown ends the connection first.
    CRVC_ClientProxy quick_;
};

TEST_F(StationConnectionLoss, NoServerStateWhileDisconnectedAndTheServersStatesAfterTheNewLogin) {
    ConnectQuickly();
    ASSERT_EQ(States(), (std::vector<int32_t>{2, 1, 0}));

    // The server goes away: no state it told holds any more.
    server_.StopListening();
    server_.DropConnections();
    ASSERT_TRUE(StatesBecome({0, 0, 0}));
    EXPECT_FALSE(connection_->IsConnected());

    // Meanwhile the first transmitter's alarm ends and the second's object goes into alarm. The
    // library logs in again by itself; every state is read again.
    stationsim::DataSet data;
    data.devices = {ServerDevice(501, 100), ServerDevice(502, 200)};
    data.objects = {ServerObject(601, 501, 0), ServerObject(602, 502, kAlarm)};
    server_.SetDataSet(data);
    ASSERT_TRUE(server_.StartListening());
    EXPECT_TRUE(StatesBecome({1, 2, 0}));
    EXPECT_TRUE(connection_->IsConnected());
}

// Passes on what the adapter asks to the queue of the moment and counts the device refreshes.
class CountingListener : public CServerStateListener {
public:
    explicit CountingListener(std::unique_ptr<CStateRefreshQueue>& queue) : queue_(queue) {}
    void RefreshDeviceState(int32_t deviceId) override {
        queue_->RefreshDeviceState(deviceId);
        ++devices_;
    }
    void RefreshAllDeviceStates() override { queue_->RefreshAllDeviceStates(); }
    int Devices() const { return devices_; }

private:
    std::unique_ptr<CStateRefreshQueue>& queue_;
    std::atomic<int> devices_{0};
};

// The refreshes the station threads ask for, carried to the thread that shows the states (here
// the test's) by the coalescing queue; each drain it asks for is counted and run by the test.
class StateRefreshes : public StationDeviceState {
protected:
    void SetUp() override {
        StationDeviceState::SetUp();
        MakeQueue(CStateRefreshQueue::kDrainBudget);
        connection_ =
            std::make_unique<CStationConnection>(&counting_, CDeviceStateUpdater::BindTo(*helper_));
    }
    // A queue whose drains each do one refresh, or all there is.
    void OneRefreshPerDrain() { MakeQueue(std::chrono::microseconds(0)); }
    void AllInOneDrain() { MakeQueue(std::chrono::minutes(1)); }
    void MakeQueue(std::chrono::microseconds budget) {
        queue_ = std::make_unique<CStateRefreshQueue>(
            *updater_, [this] { ++asked_; }, budget);
    }
    // Runs the drains asked for until none is; their number.
    int DrainAll() {
        int drains = 0;
        for (; drains < 100000 && drained_ < asked_; ++drains) {
            ++drained_;
            queue_->Drain();
        }
        return drains;
    }
    // The server's objects change without a word to the program; waits until the library has them.
    void ChangeQuietly(int64_t firstState, int64_t secondState) {
        PushObjectState(601, 501, firstState);
        PushObjectState(602, 502, secondState);
        ASSERT_TRUE(WaitUntil([&] {
            CServerStatusSource::ObjectRecord first;
            CServerStatusSource::ObjectRecord second;
            CRVC_Adapter* adapter = connection_->GetAdapter();
            return adapter->GetObjectByDeviceId(501, first) &&
                   adapter->GetObjectByDeviceId(502, second) && first.state == firstState &&
                   second.state == secondState;
        }));
    }

    std::unique_ptr<CStateRefreshQueue> queue_;
    CountingListener counting_{queue_};
    std::atomic<int> asked_{0};
    std::atomic<int> drained_{0};
};

// A flood of state events through the real library and adapter while the showing thread is busy:
// one drain is asked for, and it refreshes each device named once, showing its last state.
TEST_F(StateRefreshes, AFloodOfEventsCostsOneDrainAndOneRefreshPerDevice) {
    AllInOneDrain();
    Connect();
    DrainAll();
    TakeRefreshes();
    const int asked = asked_;
    // Fewer than the adapter reads in a row, so that it tells each; whole rounds of four.
    constexpr int kEvents = static_cast<int>(CRVC_Adapter::kMaxEventsInARow - 1) / 4 * 4;
    for (int n = 0; n < kEvents; ++n) {
        // The first transmitter's alarm comes and goes and ends gone; the second's ends raised.
        const bool first = n % 2 == 0;
        const bool alarm = (n / 2) % 2 == (first ? 0 : 1);
        PushEvent(4, first ? 100 : 200, first ? 601 : 602, alarm ? kAlarm : 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return counting_.Devices() == kEvents; }));
    EXPECT_EQ(asked_, asked + 1);
    EXPECT_EQ(DrainAll(), 1);
    EXPECT_EQ(WaitForRefreshes(0),
              (std::vector<int32_t>{first_->GetObjectId(), second_->GetObjectId()}));
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
}

// Each drain does its share and asks for the next one for the rest, so the showing thread does
// its other work in between; a refresh of every device covers the devices waiting.
TEST_F(StateRefreshes, EachDrainDoesItsShareAndLeavesTheRestForTheNext) {
    OneRefreshPerDrain();
    Connect();
    DrainAll();
    TakeRefreshes();
    ChangeQuietly(0, kAlarm);
    const int asked = asked_;
    queue_->RefreshDeviceState(200);
    queue_->RefreshAllDeviceStates();
    for (int n = 0; n < 100; ++n) {
        queue_->RefreshDeviceState(100);
        queue_->RefreshDeviceState(200);
        queue_->RefreshAllDeviceStates();
    }
    EXPECT_EQ(asked_, asked + 1);
    // One transmitter per drain, in list order.
    const std::vector<std::vector<int32_t>> shares = {
        {first_->GetObjectId()}, {second_->GetObjectId()}, {}};
    for (const auto& share : shares) {
        ++drained_;
        queue_->Drain();
        EXPECT_EQ(TakeRefreshes(), share);
    }
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(DrainAll(), 1) << "the last drain finds nothing left";
    EXPECT_EQ(asked_, asked + 4);
    queue_->RefreshDeviceState(100);
    EXPECT_EQ(asked_, asked + 5);
}

// A refresh of every device asked for again during a walk widens the walk: it goes on and ends
// with the transmitters it had passed, so that each is refreshed once after the request.
TEST_F(StateRefreshes, EveryDeviceAskedForDuringAWalkWidensIt) {
    OneRefreshPerDrain();
    Connect();
    DrainAll();
    ChangeQuietly(0, kAlarm);
    queue_->RefreshAllDeviceStates();
    ++drained_;
    queue_->Drain();  // the first transmitter
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 0}));
    queue_->RefreshAllDeviceStates();
    EXPECT_EQ(DrainAll(), 4) << "the second and third transmitters, the first again, and the end";
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
}

// A server that names more devices than are kept waiting gets one refresh of every transmitter.
TEST_F(StateRefreshes, NamingMoreDevicesThanAreKeptRefreshesEveryTransmitter) {
    Connect();
    DrainAll();
    ChangeQuietly(0, kAlarm);
    // None of them is a transmitter's.
    const auto name = [&](int32_t count) {
        for (int32_t n = 0; n < count; ++n) {
            queue_->RefreshDeviceState(10000 + n);
        }
        DrainAll();
    };
    const auto kept = static_cast<int32_t>(CStateRefreshQueue::kMaxWaitingDevices);
    name(kept);
    EXPECT_EQ(States(), (std::vector<int32_t>{2, 1, 0}));
    name(kept + 1);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
}

// Station threads ask while the showing thread drains: never more than one drain is asked for at
// a time, and the last state is shown.
TEST_F(StateRefreshes, RequestsFromManyThreadsWhileDraining) {
    Connect();
    DrainAll();
    ChangeQuietly(0, kAlarm);
    std::atomic<int> asking{2};
    auto ask = [&](int32_t deviceId) {
        for (int n = 0; n < 5000; ++n) {
            queue_->RefreshDeviceState(deviceId);
            queue_->RefreshDeviceState(deviceId + 5);
            if (n % 100 == 0) {
                queue_->RefreshAllDeviceStates();
            }
        }
        --asking;
    };
    std::thread first(ask, 100);
    std::thread second(ask, 200);
    int most = 0;
    for (int n = 0; n < 1000000 && (asking > 0 || drained_ < asked_); ++n) {
        most = std::max(most, asked_ - drained_);
        if (drained_ < asked_) {
            ++drained_;
            queue_->Drain();
        }
    }
    first.join();
    second.join();
    DrainAll();
    EXPECT_LE(most, 1);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
}

}  // namespace
