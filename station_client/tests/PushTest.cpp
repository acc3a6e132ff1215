// Server pushes: cache updates, host callbacks, the event queue and its waits.

#include <sys/eventfd.h>
#include <unistd.h>

#include <future>

#include "LogFiles.h"
#include "SessionFixture.h"

namespace {

using namespace stationtest;
using stationsim::Bytes;
using stationsim::RecordKind;
using stationsim::SimRecord;

class Pushes : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        handle_ = OpenSession();
    }

    void Push(uint32_t code, const Bytes& body) { ASSERT_EQ(server_.SendPush(code, body), 1u); }

    // Sends an object-added push as a marker and waits for its callback: every push sent before
    // it has been handled then. The calls made before the marker.
    std::vector<CallbackRecorder::Call> Settle() {
        const uint32_t marker = 9000 + markers_++;
        Push(1000, SimRecord(RecordKind::Object).Set("ID", marker).Encode());
        const std::string tag = "<var name=\"ID\">" + std::to_string(marker) + "</var>";
        EXPECT_TRUE(recorder_.WaitForCall(0, tag));
        std::vector<CallbackRecorder::Call> before;
        for (const auto& call : recorder_.Calls()) {
            if (call.code == 0 && call.text.find(tag) != std::string::npos)
                break;
            before.push_back(call);
        }
        std::vector<CallbackRecorder::Call> fresh(before.begin() + static_cast<long>(seen_),
                                                  before.end());
        seen_ = before.size() + 1;
        uint32_t id = marker;
        RemoveMarker(id);
        return fresh;
    }

    void RemoveMarker(uint32_t id) {
        library_->Find(handle_)->Connection().objects.RemoveAll(
            [id](const rvc::CRV_ObjectData& o) { return o.ID == id; });
    }

    static SimRecord Object(uint32_t id, uint32_t group = 1) {
        return SimRecord(RecordKind::Object).Set("ID", id).Set("Group", group);
    }

    size_t PinCount() { return library_->Find(handle_)->Connection().pins.Count(); }
    size_t PlainCount() { return library_->Find(handle_)->Connection().plain.Count(); }

    std::string ReadEvent() {
        char xml[8192];
        if (library_->ReadEvent(handle_, xml, sizeof(xml)) != 0)
            return {};
        return xml;
    }

    int32_t handle_ = -1;
    uint32_t markers_ = 0;
    size_t seen_ = 0;
};

std::vector<int32_t> Codes(const std::vector<CallbackRecorder::Call>& calls) {
    std::vector<int32_t> codes;
    for (const auto& c : calls)
        codes.push_back(c.code);
    return codes;
}

TEST_F(Pushes, Objects) {
    Push(1002, Object(999).Encode());  // not cached: nothing
    EXPECT_TRUE(Settle().empty());

    Push(1000, Object(100).SetText("Name", "Новый").Encode());
    auto calls = Settle();
    ASSERT_EQ(Codes(calls), (std::vector<int32_t>{0}));
    EXPECT_NE(calls[0].text.find("<objectlist>\r\n\t<object>\r\n\t\t<var name=\"ID\">100</var>"),
              std::string::npos);
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{100, 101, 102, 103}));

    Push(1002, Object(102).Set("Number", 77).Encode());
    calls = Settle();
    ASSERT_EQ(Codes(calls), (std::vector<int32_t>{2}));
    EXPECT_NE(ObjectXml(handle_, 102).find("<var name=\"Number\">77</var>"), std::string::npos);

    // Two cached objects with ID 101: a delete removes both, and the pins of the object.
    Push(1000, Object(101).Encode());
    Push(1001, Object(101).Encode());
    calls = Settle();
    EXPECT_EQ(Codes(calls), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{100, 102, 103}));
    EXPECT_EQ(PinCount(), 1u);

    Push(1001, Object(555).Encode());
    EXPECT_TRUE(Settle().empty());
}

TEST_F(Pushes, ObjectGroupsAndMoves) {
    // Group 2 is not cached: its objects go all the same, without a callback.
    Push(1007, SimRecord(RecordKind::ObjectGroup).Set("ID", 2).Encode());
    EXPECT_TRUE(Settle().empty());
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101, 102}));

    Push(1006, SimRecord(RecordKind::ObjectGroup).Set("ID", 0).Encode());
    Push(1008, SimRecord(RecordKind::ObjectGroup).Set("ID", 1).SetText("Name", "B").Encode());
    Push(1008, SimRecord(RecordKind::ObjectGroup).Set("ID", 44).Encode());
    EXPECT_EQ(Codes(Settle()), (std::vector<int32_t>{12, 14}));
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_GROUP_IDS), (std::vector<uint32_t>{0, 1}));

    Bytes move;
    stationsim::PutU32(move, 102);
    stationsim::PutU32(move, 0);
    stationsim::PutU32(move, 7);
    Push(1017, move);
    Push(1017, Bytes(move.begin(), move.begin() + 8));  // two words: ignored
    auto calls = Settle();
    ASSERT_EQ(Codes(calls), (std::vector<int32_t>{15}));
    EXPECT_NE(calls[0].text.find("<var name=\"Group\">7</var>"), std::string::npos);
    EXPECT_NE(calls[0].text.find("<var name=\"Number\">2</var>"), std::string::npos)
        << "the cached object is rendered";

    Push(1007, SimRecord(RecordKind::ObjectGroup).Set("ID", 1).Encode());
    EXPECT_EQ(Codes(Settle()), (std::vector<int32_t>{13}));
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_GROUP_IDS), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{102}));
}

TEST_F(Pushes, DevicesPinsAndPlainRecords) {
    Push(1003, SimRecord(RecordKind::Device).Set("ID", 202).Set("Number", 50).Encode());
    Push(1005, SimRecord(RecordKind::Device).Set("ID", 201).Set("Number", 60).Encode());
    Push(1004, SimRecord(RecordKind::Device).Set("ID", 202).Encode());
    Push(1004, SimRecord(RecordKind::Device).Set("ID", 888).Encode());
    Push(1005, SimRecord(RecordKind::Device).Set("ID", 888).Encode());
    EXPECT_EQ(Codes(Settle()), (std::vector<int32_t>{9, 11, 10}));
    // The first of the two devices 202 went; the one added after it stays.
    EXPECT_EQ(Ids(handle_, RVC_IOCTL_DEVICE_IDS), (std::vector<uint32_t>{201, 202, 203}));
    const uint32_t number = 50;
    char xml[4096];
    EXPECT_EQ(library_->IOCtrl(handle_, RVC_IOCTL_DEVICE_BY_NUMBER, &number, 4, xml, sizeof(xml),
                               nullptr),
              0);

    Push(1009, SimRecord(RecordKind::Pin).Set("ID", 13).Encode());
    Push(1011, SimRecord(RecordKind::Pin).Set("ID", 11).Set("State", 5).Encode());
    Push(1010, SimRecord(RecordKind::Pin).Set("ID", 12).Encode());
    Push(1010, SimRecord(RecordKind::Pin).Set("ID", 99).Encode());
    auto calls = Settle();
    EXPECT_EQ(Codes(calls), (std::vector<int32_t>{3, 5, 4}));
    EXPECT_NE(calls[0].text.find("<pinlist>"), std::string::npos);
    EXPECT_EQ(PinCount(), 2u);

    auto plain = [](uint32_t key, uint32_t status) {
        return SimRecord(RecordKind::Plain).Set("RecordKey", key).Set("Status", status).Encode();
    };
    Push(1012, plain(5, 1));
    Push(1012, plain(6, 2));
    Push(1013, plain(5, 2));  // cached with status 1: stays, still called back
    Push(1013, plain(6, 0));  // cached with status 2: removed
    Push(1014, plain(5, 2));
    Push(1014, plain(77, 2));
    calls = Settle();
    EXPECT_EQ(Codes(calls), (std::vector<int32_t>{6, 6, 7, 7, 8}));
    for (const auto& c : calls)
        EXPECT_TRUE(c.text.empty());
    EXPECT_EQ(PlainCount(), 1u);

    Push(1015, {1, 2, 3});
    Push(2000, {});
    Push(1000, {1, 2});  // a body that does not load
    EXPECT_TRUE(Settle().empty());
}

// A simple event with the fields the rules look at.
Bytes Event(int16_t type, int16_t subType, uint32_t objectId, uint32_t state, uint32_t change,
            uint32_t deviceNumber = 0xFFFFFFFF, int16_t pin = -1, int16_t key = -1) {
    return SimRecord(RecordKind::Event)
        .SetBytes("DateTime", {9, 9, 9, 9, 9, 9, 9, 9})
        .Set("ID", 4000000000LL)
        .Set("Type", type)
        .Set("SubType", subType)
        .Set("ObjectID", objectId)
        .Set("ObjectState", state)
        .Set("ObjectStateChange", change)
        .Set("DeviceNumber", deviceNumber)
        .Set("PinNumber", pin)
        .Set("KeyNumber", key)
        .SetText("Info", "Тревога")
        .Encode();
}

std::string Var(const std::string& xml, const std::string& name) {
    const std::string open = "<var name=\"" + name + "\">";
    size_t at = xml.find(open);
    if (at == std::string::npos)
        return "(missing)";
    return xml.substr(at + open.size(), xml.find("</var>", at) - at - open.size());
}

TEST_F(Pushes, EventsUpdateStatesAndAreQueued) {
    EXPECT_EQ(library_->WaitEvent(handle_, 0, -1), 3);
    Push(1016, Event(3, 13, 102, 0x21, 0x10000, 0xFFFFFFFF, -1, 4));
    ASSERT_EQ(library_->WaitEvent(handle_, kWaitLimitMs, -1), 0);
    const std::string event = ReadEvent();
    EXPECT_NE(event.find("<eventlist>\r\n\t<event>\r\n"), std::string::npos);
    EXPECT_EQ(Var(event, "ID"), "4000000000");
    EXPECT_EQ(Var(event, "Info"), Cp1251("Тревога"));
    std::string object = ObjectXml(handle_, 102);
    EXPECT_EQ(Var(object, "State"), "33");
    EXPECT_EQ(Var(object, "StateMask"), "65536");
    EXPECT_EQ(Var(object, "Key"), "4");
    EXPECT_NE(Var(object, "CaptureDateTime"), "0909090909090909")
        << "a device number of -1 leaves the capture time";

    Push(1016, Event(3, 14, 102, 0x22, 0x10000, 0));
    ASSERT_EQ(library_->WaitEvent(handle_, kWaitLimitMs, -1), 0);
    EXPECT_FALSE(ReadEvent().empty());
    object = ObjectXml(handle_, 102);
    EXPECT_EQ(Var(object, "CaptureDateTime"), "0909090909090909");
    EXPECT_EQ(Var(object, "Key"), "4") << "a key number of -1 leaves the key";

    Push(1016, Event(2, 6, 101, 0x77, 0));     // subtype 6 changes no object
    Push(1016, Event(3, 1, 555, 1, 1));        // not cached: logged, still queued
    Push(1016, Event(4, 0, 101, 0, 0, 0, 1));  // pin 11 (flags 1): state bit 0 set
    Push(1016, Event(4, 3, 102, 0, 0, 0, 2));  // pin 12 (flags 2): subtype 3 changes nothing
    Settle();
    EXPECT_EQ(Var(ObjectXml(handle_, 101), "State"), "0");
    EXPECT_NE(LogText().find("] - SIMPLE EVENT - ERROR SET OBJECT STATIC STATE\r\n"),
              std::string::npos);
    auto& pins = library_->Find(handle_)->Connection().pins;
    auto pin11 = pins.FindCopy([](const rvc::CRV_PinData& p) { return p.ID == 11; });
    auto pin12 = pins.FindCopy([](const rvc::CRV_PinData& p) { return p.ID == 12; });
    EXPECT_EQ(pin11->State, 1u);
    EXPECT_EQ(pin12->State, 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ReadEvent().empty()) << i;
    EXPECT_TRUE(ReadEvent().empty());
    for (const auto& call : recorder_.Calls())
        EXPECT_EQ(call.code, 0) << "events call nothing back";
}

// Every event for an object the library does not hold writes a line; however many come, the log
// is set aside at its bound and begun anew.
TEST_F(Pushes, TheLogIsSetAsideAtItsBoundUnderAFloodOfEvents) {
    constexpr size_t kBound = 4096;
    ScopedLogSizeLimit limit(kBound);
    for (int i = 0; i < 200; ++i) {
        Push(1016, Event(3, 1, 555, 1, 1));
    }
    Settle();
    EXPECT_EQ(testsupport::SetAsideLogProblem(folder_.File("RV_ServerClientLib.log"), kBound), "");
    EXPECT_NE(LogText().find("] - SIMPLE EVENT - ERROR SET OBJECT STATIC STATE\r\n"),
              std::string::npos);
}

TEST_F(Pushes, ASmallBufferOrANegativeLengthKeepsTheEvent) {
    Push(1016, Event(1, 1, 101, 0, 0));
    ASSERT_EQ(library_->WaitEvent(handle_, kWaitLimitMs, -1), 0);
    char small[16] = "untouched";
    EXPECT_EQ(library_->ReadEvent(handle_, small, -1), 6);
    EXPECT_EQ(library_->ReadEvent(handle_, small, 1), 2);
    EXPECT_EQ(library_->ReadEvent(handle_, small, sizeof(small)), 2);
    EXPECT_STREQ(small, "untouched");
    EXPECT_FALSE(ReadEvent().empty());
    EXPECT_EQ(library_->ReadEvent(handle_, small, sizeof(small)), 6);
}

TEST_F(Pushes, WaitsForTheQueueOrTheCallersEvent) {
    const int extra = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(extra, 0);
    EXPECT_EQ(library_->WaitEvent(handle_, 10, extra), 3);
    uint64_t one = 1;
    ASSERT_EQ(::write(extra, &one, sizeof(one)), 8);
    EXPECT_EQ(library_->WaitEvent(handle_, RVC_INFINITE, extra), 7);
    EXPECT_EQ(library_->WaitEvent(handle_, 0, extra), 7) << "the caller's event is left set";

    Push(1016, Event(1, 1, 101, 0, 0));
    Settle();
    EXPECT_EQ(library_->WaitEvent(handle_, 0, extra), 0) << "both set: the queue wins";
    EXPECT_EQ(library_->WaitEvent(handle_, 0, -1), 3) << "the queue event resets itself";

    // A queue event still pending after a reset: the wait returns 0 and there is nothing.
    Push(1016, Event(1, 1, 101, 0, 0));
    Settle();
    EXPECT_EQ(library_->ResetEventQueue(handle_), 0);
    EXPECT_EQ(library_->WaitEvent(handle_, 0, -1), 0);
    EXPECT_EQ(library_->ReadEvent(handle_, nullptr, 0), 2);
    char xml[64];
    EXPECT_EQ(library_->ReadEvent(handle_, xml, sizeof(xml)), 6);
    ::close(extra);
}

TEST_F(Pushes, AWaitInAnotherThreadWakesOnAnEvent) {
    auto wait = std::async(std::launch::async,
                           [&] { return library_->WaitEvent(handle_, RVC_INFINITE, -1); });
    Push(1016, Event(1, 1, 101, 0, 0));
    EXPECT_EQ(wait.get(), 0);
}

TEST_F(Pushes, CloseEndsTheCallbacks) {
    recorder_.Hold(true);
    Push(1000, Object(700).Encode());
    ASSERT_TRUE(WaitFor([&] { return recorder_.InsideCallback(); }));
    Push(1003, SimRecord(RecordKind::Device).Set("ID", 701).Encode());
    ASSERT_TRUE(WaitFor([&] { return library_->Find(handle_)->GetQueuedPushCount() == 1; }));
    auto closed = std::async(std::launch::async, [&] { return library_->Close(handle_); });
    EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "close waits for the running callback";
    recorder_.Hold(false);
    EXPECT_EQ(closed.get(), 0);
    EXPECT_FALSE(recorder_.InsideCallback());
    // The device push is still handled, but the host is not called any more.
    ASSERT_TRUE(WaitFor([&] {
        auto ids = Ids(handle_, RVC_IOCTL_DEVICE_IDS);
        return std::find(ids.begin(), ids.end(), 701u) != ids.end();
    }));
    EXPECT_EQ(recorder_.Count(), 1u);
}

TEST_F(Pushes, FinalizeEndsTheCallbacks) {
    recorder_.Hold(true);
    Push(1000, Object(700).Encode());
    ASSERT_TRUE(WaitFor([&] { return recorder_.InsideCallback(); }));
    auto finalized = std::async(std::launch::async, [&] { library_->Finalize(); });
    EXPECT_EQ(finalized.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    recorder_.Hold(false);
    finalized.get();
    EXPECT_FALSE(recorder_.InsideCallback());
    EXPECT_EQ(library_->IsConnected(handle_), 8);
}

// A session whose queues are bounded low by the options of the fixture.
class BoundedQueue : public Pushes {
protected:
    static constexpr size_t kBound = 4;
    using Adjust = void (*)(rvc::CSessionOptions&);

    explicit BoundedQueue(Adjust adjust) : adjust_(adjust) {}
    void AdjustOptions(rvc::CSessionOptions& options) override { adjust_(options); }

    // An event that only carries its number (as the object state): it changes no cache.
    static Bytes NumberedEvent(uint32_t number, size_t dataSize = 0) {
        return SimRecord(RecordKind::Event)
            .Set("Type", 1)
            .Set("ObjectState", number)
            .SetBytes("Data", Bytes(dataSize, 0x33))
            .Encode();
    }
    size_t LogCount(const std::string& line) {
        const std::string text = LogText();
        size_t count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }
    rvc::CServerClientSession& Session() { return *library_->Find(handle_); }

    // The worker is held in a callback from now on.
    void HoldTheWorker() {
        recorder_.Hold(true);
        Push(1000, Object(700).Encode());
        ASSERT_TRUE(WaitFor([&] { return recorder_.InsideCallback(); }));
    }

private:
    Adjust adjust_;
};

// Four events, or events of 3,000 bytes each (their records with 2,000 bytes of data) at most.
class BoundedEvents : public BoundedQueue {
protected:
    BoundedEvents()
        : BoundedQueue([](rvc::CSessionOptions& o) {
              o.maxQueuedEvents = kBound;
              o.maxQueuedEventBytes = 3000;
          }) {}
};

// Four pushes, or pushes of 3,000 bytes (bodies with 2,000 bytes of data) at most; the receive
// thread waits 50 ms for room.
class BoundedPushes : public BoundedQueue {
protected:
    BoundedPushes()
        : BoundedQueue([](rvc::CSessionOptions& o) {
              o.maxQueuedPushes = kBound;
              o.maxQueuedPushBytes = 3000;
              o.pushRoomWaitMs = 50;
          }) {}
};

// The same, but the receive thread waits up to a minute for room.
class PatientPushes : public BoundedQueue {
protected:
    PatientPushes()
        : BoundedQueue([](rvc::CSessionOptions& o) {
              o.maxQueuedPushes = kBound;
              o.pushRoomWaitMs = 60000;
          }) {}
};

// A reader far behind the server loses the events queued: the library keeps a bounded queue,
// writes a line for what it drops and tells the host to read every state again.
TEST_F(BoundedEvents, AFullEventQueueIsDroppedAndTheHostReadsEveryStateAgain) {
    for (uint32_t n = 1; n <= 2 * kBound + 1; ++n)
        Push(1016, NumberedEvent(n));
    auto calls = Settle();
    EXPECT_EQ(Codes(calls), (std::vector<int32_t>{16, 16}));
    for (const auto& call : calls)
        EXPECT_TRUE(call.text.empty());
    EXPECT_EQ(LogCount("] - EVENT QUEUE FULL - 4 EVENTS DROPPED\r\n"), 2u);
    EXPECT_EQ(Session().GetQueuedEventCount(), 1u);
    EXPECT_EQ(Var(ReadEvent(), "ObjectState"), "9") << "the event after the last drop is kept";
    EXPECT_TRUE(ReadEvent().empty());

    // A queue that never fills drops nothing.
    for (uint32_t n = 1; n <= kBound; ++n)
        Push(1016, NumberedEvent(n));
    EXPECT_TRUE(Settle().empty());
    EXPECT_EQ(Session().GetQueuedEventCount(), kBound);
    library_->ResetEventQueue(handle_);

    // Events with data fill it by their bytes: the second does not fit beside the first.
    Push(1016, NumberedEvent(1, 2000));
    Push(1016, NumberedEvent(2, 2000));
    calls = Settle();
    EXPECT_EQ(Codes(calls), std::vector<int32_t>{16});
    EXPECT_EQ(LogCount("] - EVENT QUEUE FULL - 1 EVENTS DROPPED\r\n"), 1u);
    EXPECT_EQ(Var(ReadEvent(), "ObjectState"), "2");
}

// A host that holds the worker in a callback while the server goes on pushing: the receive
// thread waits for room, and when none comes in time the pushes are dropped with a line; as the
// caches missed what they told, the session logs in again, which loads them afresh, and tells
// the host to read every state again.
TEST_F(BoundedPushes, AFullPushQueueIsDroppedAndTheCachesLoadedAgain) {
    struct Case {
        const char* name;
        uint32_t pushes;
        size_t dataSize;
        const char* line;
    };
    const Case cases[] = {
        {"by count", kBound + 2, 0, "] - PUSH QUEUE FULL - 5 MESSAGES DROPPED\r\n"},
        {"by bytes", 3, 2000, "] - PUSH QUEUE FULL - 2 MESSAGES DROPPED\r\n"},
    };
    uint32_t logins = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoldTheWorker();
        // What the dropped pushes tell, the server's lists tell too.
        stationsim::DataSet data = MakeDataSet();
        data.objects[0].Set("State", 70 + logins);
        server_.SetDataSet(data);
        for (uint32_t n = 0; n < c.pushes; ++n) {
            Push(1016, SimRecord(RecordKind::Event)
                           .Set("Type", 3)
                           .Set("ObjectID", 101)
                           .Set("ObjectState", 70 + logins)
                           .SetBytes("Data", Bytes(c.dataSize, 0x33))
                           .Encode());
        }
        ASSERT_TRUE(WaitFor([&] { return LogCount(c.line) == 1; })) << LogText();
        EXPECT_EQ(Session().GetQueuedPushCount(), 0u);
        recorder_.Hold(false);

        ++logins;
        ASSERT_TRUE(WaitFor([&] {
            const auto calls = recorder_.Calls();
            return std::count_if(calls.begin(), calls.end(), [](const auto& call) {
                       return call.code == 16;
                   }) == static_cast<long>(logins - 1);
        }));
        EXPECT_EQ(server_.GetLoginCount(), logins);
        // The session left its old connection for the new one: the server takes a while to see
        // the old one close, and until then a push would reach both.
        ASSERT_TRUE(WaitFor([&] { return server_.GetConnectionCount() == 1; }));
        EXPECT_EQ(Var(ObjectXml(handle_, 101), "State"), std::to_string(69 + logins));
        EXPECT_EQ(Ids(handle_, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101, 102, 103}))
            << "the caches hold the server's lists";
        EXPECT_EQ(LogCount("] - Установлено соединения с сервером (сервер 127.0.0.1:"), logins - 1);
        EXPECT_EQ(Session().GetQueuedEventCount(), 0u);
        // Pushes are taken again after the new login.
        Push(1002, Object(102).Set("Number", 50 + logins).Encode());
        Settle();
        EXPECT_EQ(Var(ObjectXml(handle_, 102), "Number"), std::to_string(50 + logins));
    }
}

// A worker that makes room in time loses no push: the receive thread waits for it, and the
// queue never holds more than its bound.
TEST_F(PatientPushes, AFullPushQueueWaitsForTheWorker) {
    HoldTheWorker();
    for (uint32_t n = 1; n <= kBound + 2; ++n)
        Push(1016, NumberedEvent(n));
    ASSERT_TRUE(WaitFor([&] { return Session().GetQueuedPushCount() == kBound; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Session().GetQueuedPushCount(), kBound) << "the rest wait with the server";
    recorder_.Hold(false);
    Settle();
    EXPECT_EQ(Session().GetQueuedEventCount(), kBound + 2);
    EXPECT_EQ(LogCount("PUSH QUEUE FULL"), 0u);
    EXPECT_EQ(server_.GetLoginCount(), 1u);
}

}  // namespace
