/*
 * Test support for library sessions. CallbackRecorder stores each callback it receives under one
 * mutex and can keep callback threads blocked until released. SessionFixture serves a fixed data
 * set from a simulated server and builds the library around it. SetUp starts the server, builds
 * the library with options from FastOptions and registers the static callback. OpenSession passes
 * the recorder as the context of each handle, so that handle's callbacks reach it, and TearDown
 * releases any hold before finalizing the library and stopping the server.
 */
#include "SessionFixture.h"

namespace stationtest {

using stationsim::RecordKind;
using stationsim::SimRecord;

int32_t CallbackRecorder::Callback(void* context, int32_t code, const char* xml, int32_t length,
                                   int32_t, int32_t, int32_t) {
    // The context is the recorder given to Create. Each call is stored with its text, then the
    // thread waits, at most kWaitLimit, while a hold is set; the wait releases the mutex so Hold
    // and the readers can run meanwhile. Always returns 0.
    auto* self = static_cast<CallbackRecorder*>(context);
    std::unique_lock<std::mutex> lock(self->lock_);
    self->calls_.push_back(Call{code, xml != nullptr ? std::string(xml, length) : std::string()});
    self->inside_ = true;
    self->changed_.notify_all();
    self->changed_.wait_for(lock, kWaitLimit, [self] { return !self->hold_; });
    self->inside_ = false;
    return 0;
}

std::vector<CallbackRecorder::Call> CallbackRecorder::Calls() {
    std::lock_guard<std::mutex> lock(lock_);
    return calls_;
}

size_t CallbackRecorder::Count() {
    std::lock_guard<std::mutex> lock(lock_);
    return calls_.size();
}

bool CallbackRecorder::WaitForCall(int32_t code, const std::string& marker,
                                   std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(lock_);
    // Scans all calls recorded so far, so a call that arrived before the wait began still counts;
    // false once the limit passes without a match.
    return changed_.wait_for(lock, limit, [&] {
        for (const Call& c : calls_) {
            if (c.code == code && c.text.find(marker) != std::string::npos)
                return true;
        }
        return false;
    });
}

void CallbackRecorder::Hold(bool hold) {
    std::lock_guard<std::mutex> lock(lock_);
    hold_ = hold;
    // Wakes a thread waiting in Callback so it can return.
    changed_.notify_all();
}

bool CallbackRecorder::InsideCallback() {
    std::lock_guard<std::mutex> lock(lock_);
    return inside_;
}

void SessionFixture::ServeLoginFailingAtTheDeviceList() {
    stationsim::DataSet data = MakeDataSet();
    // Only the first object is kept.
    data.objects.erase(data.objects.begin() + 1, data.objects.end());
    data.rawAnswers[119] = {1, 0};  // a device list of 2 bytes
    server_.SetDataSet(data);
}

stationsim::DataSet SessionFixture::MakeDataSet() {
    stationsim::DataSet data;
    // Three objects 101 to 103 in groups 1, 1 and 2, each bound to a device 201 to 203 numbered 11
    // to 13; pins sit on objects 101 and 102, and only group 1 has a group record.
    const uint32_t groups[] = {1, 1, 2};
    for (uint32_t i = 0; i < 3; ++i) {
        data.objects.push_back(SimRecord(RecordKind::Object)
                                   .Set("ID", 101 + i)
                                   .Set("Group", groups[i])
                                   .Set("Number", 1 + i)
                                   .Set("DeviceID", 201 + i)
                                   .SetText("Name", "Объект " + std::to_string(i + 1)));
        data.devices.push_back(SimRecord(RecordKind::Device)
                                   .Set("ID", 201 + i)
                                   .Set("Number", 11 + i)
                                   .SetText("Name", "Прибор"));
    }
    data.pins.push_back(SimRecord(RecordKind::Pin)
                            .Set("ID", 11)
                            .Set("ObjectID", 101)
                            .Set("Index", 1)
                            .Set("Flags", 1));
    data.pins.push_back(SimRecord(RecordKind::Pin)
                            .Set("ID", 12)
                            .Set("ObjectID", 102)
                            .Set("Index", 2)
                            .Set("Flags", 2));
    data.objectGroups.push_back(
        SimRecord(RecordKind::ObjectGroup).Set("ID", 1).SetText("Name", "Группа"));
    data.loginAnswerWord = 0xA1B2C3D4;
    return data;
}

void SessionFixture::SetUp() {
    server_.SetDataSet(MakeDataSet());
    ASSERT_TRUE(server_.Start());
    rvc::CSessionOptions options = FastOptions(folder_.Path());
    // Options are fixed when the library is built, so any change from AdjustOptions must come
    // before this point.
    AdjustOptions(options);
    library_ = std::make_unique<rvc::CRvcLibrary>(options);
    library_->SetLoadFolder(folder_.Path());
    library_->Initialize(&CallbackRecorder::Callback);
}

void SessionFixture::TearDown() {
    // Released first so that no callback thread stays blocked while the library shuts down.
    recorder_.Hold(false);
    library_->Finalize();
    server_.Stop();
}

int32_t SessionFixture::OpenSession(const char* password) {
    // Failures are only reported, so the handle returned may still be -1 when Create failed.
    int32_t handle = -1;
    EXPECT_EQ(library_->Create(&recorder_, &handle), 0);
    EXPECT_EQ(library_->Open(handle, "127.0.0.1", server_.GetPort(), kUser, password), 0)
        << LastError(handle);
    return handle;
}

std::string SessionFixture::LastError(int32_t handle) {
    char buffer[512] = {};
    library_->GetLastError(handle, buffer, sizeof(buffer));
    return buffer;
}

std::string SessionFixture::ObjectXml(int32_t handle, uint32_t id) {
    char xml[8192] = {};
    if (library_->IOCtrl(handle, RVC_IOCTL_OBJECT_BY_ID, &id, 4, xml, sizeof(xml), nullptr) != 0) {
        return {};
    }
    return xml;
}

std::vector<uint32_t> SessionFixture::Ids(int32_t handle, int32_t code) {
    uint32_t ids[64] = {};
    int32_t written = 0;
    if (library_->IOCtrl(handle, code, nullptr, 0, ids, sizeof(ids), &written) != 0) {
        return {};
    }
    // written counts bytes, so dividing by four gives the number of IDs; the buffer holds at most
    // 64.
    return std::vector<uint32_t>(ids, ids + written / 4);
}

}  // namespace stationtest
