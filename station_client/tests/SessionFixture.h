#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "StationTestSupport.h"

namespace stationtest {

// Host callbacks as the library made them.
class CallbackRecorder {
public:
    struct Call {
        int32_t code;
        std::string text;
    };

    static int32_t Callback(void* context, int32_t code, const char* xml, int32_t length, int32_t,
                            int32_t, int32_t);

    std::vector<Call> Calls();
    size_t Count();
    // Waits until a call with this code and a text holding `marker` was made.
    bool WaitForCall(int32_t code, const std::string& marker,
                     std::chrono::milliseconds limit = kWaitLimit);

    // While set, a callback blocks until it is cleared (or, should the test hang, the wait limit).
    void Hold(bool hold);
    bool InsideCallback();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    bool hold_ = false;
    bool inside_ = false;
};

// A library with fast times and its own folder, and a station simulator with a small data set:
// objects 101 to 103 (numbers 1 to 3, devices 201 to 203, groups 1, 1, 2), pins 11 (object 101,
// index 1, flags 1) and 12 (object 102, index 2, flags 2), devices 201 to 203, group 1.
class SessionFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "op";
    static constexpr const char* kPassword = "Secret-Pw1";

    void SetUp() override;
    void TearDown() override;

    stationsim::DataSet MakeDataSet();
    // From now on the login sequence gets one object and then fails at the device list.
    void ServeLoginFailingAtTheDeviceList();
    // Creates and opens a session; the handle.
    int32_t OpenSession(const char* password = kPassword);
    std::string LastError(int32_t handle);
    std::string LogText() { return folder_.Read("RV_ServerClientLib.log"); }
    // The XML of an object looked up by its ID ("" when missing).
    std::string ObjectXml(int32_t handle, uint32_t id);
    std::vector<uint32_t> Ids(int32_t handle, int32_t code);

    virtual void AdjustOptions(rvc::CSessionOptions&) {}

    testsupport::TempFolder folder_;
    stationsim::CStationServerSim server_{kUser, kPassword};
    std::unique_ptr<rvc::CRvcLibrary> library_;
    CallbackRecorder recorder_;
};

}  // namespace stationtest
