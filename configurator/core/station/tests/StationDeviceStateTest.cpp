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
#include "station/DeviceStateUpdater.h"
#include "station/RVC_ClientProxy.h"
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

}  // namespace
