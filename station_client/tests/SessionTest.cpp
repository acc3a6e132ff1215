// The library end to end against the station simulator: open, login sequence and caches,
// failures, keep-alive and reconnection, the lookups and requests of rvc_IOCtrl.

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>

#include "FileConditions.h"
#include "SessionFixture.h"
#include "base/Cp1251.h"
#include "base/FileHelpers.h"

namespace {

using namespace stationtest;
using stationsim::Fault;
using stationsim::RecordKind;
using stationsim::SimRecord;

// Tests under this name use SessionFixture as it is: AdjustOptions is not overridden, so only the
// fixture's fast times and its standard data set apply.
class StationSession : public SessionFixture {};

// A transparent request run on a thread of its own; its result, last error and answer bytes.
struct TransparentCall {
    int32_t result = -1;
    std::string error;
    // Filled only when the call returned 0, with the first `written` bytes of the 64-byte output
    // buffer; on failure it stays empty and `error` holds the reason.
    std::vector<uint8_t> answer;
};
// Runs the transparent IOCtrl on a std::async thread, so the test thread can cancel, close or
// start another request while this one waits. The request vector is captured by value and outlives
// the caller's copy. The library is captured by reference, so the future must be resolved while
// the library still exists.
std::future<TransparentCall> StartTransparent(rvc::CRvcLibrary& library, int32_t handle,
                                              std::vector<uint8_t> request) {
    return std::async(std::launch::async, [&library, handle, request] {
        TransparentCall call;
        // A 64-byte answer buffer. TransparentRequestReachesTheDevice shows that a shorter output
        // still succeeds, with the answer cut to its length.
        std::vector<uint8_t> out(64);
        int32_t written = 0;
        call.result = library.IOCtrl(handle, RVC_IOCTL_TRANSPARENT, request.data(),
                                     static_cast<int32_t>(request.size()), out.data(),
                                     static_cast<int32_t>(out.size()), &written);
        // Zero-filled, so `error` reads as an empty string if GetLastError writes nothing into it.
        char text[512] = {};
        library.GetLastError(handle, text, sizeof(text));
        call.error = text;
        if (call.result == 0) {
            // Copies exactly the count the library reported, taken from the start of the 64-byte
            // buffer.
            call.answer.assign(out.begin(), out.begin() + written);
        }
        return call;
    });
}

// Counts how often one request code appears in the server's record of received codes. The tests
// use it to tell how many transparent requests actually reached the server.
size_t CountOf(const std::vector<uint32_t>& codes, uint32_t code) {
    return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}

TEST_F(StationSession, LoginSequenceFillsTheCaches) {
    const int32_t h = OpenSession();
    // The open sends these five request codes in this order and no others, so any change to the
    // login sequence shows here first.
    EXPECT_EQ(server_.GetRequestCodes(), (std::vector<uint32_t>{1, 100, 113, 119, 123}));
    // Across this file IsConnected gives 0 while the session is connected and 4 while it is not.
    EXPECT_EQ(library_->IsConnected(h), 0);
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(Ids(h, RVC_IOCTL_DEVICE_IDS), (std::vector<uint32_t>{201, 202, 203}));
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_GROUP_IDS), (std::vector<uint32_t>{1}));
    // The pin count is read from the session's connection directly. The data set has two pins, 11
    // and 12.
    EXPECT_EQ(library_->Find(h)->Connection().pins.Count(), 2u);

    uint32_t ids[3];
    int32_t written = -1;
    // Three IDs of 4 bytes need 12 bytes: an output of 11 is refused with 1, and an output of 12
    // succeeds and reports 12 written.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_OBJECT_IDS, nullptr, 0, ids, 11, &written), 1);
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_OBJECT_IDS, nullptr, 0, ids, 12, &written), 0);
    EXPECT_EQ(written, 12);

    uint32_t word = 0;
    // The login answer comes out as one 4-byte word, and a null `written` pointer is accepted.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_LOGIN_ANSWER, nullptr, 0, &word, 4, nullptr), 0);
    EXPECT_EQ(word, 0xA1B2C3D4u);
}

TEST_F(StationSession, CacheLookups) {
    const int32_t h = OpenSession();
    struct Case {
        int32_t code;
        std::vector<uint32_t> input;
        int32_t result;
        const char* expect;  // a line of the XML
    } cases[] = {
        {RVC_IOCTL_OBJECT_BY_ID, {102}, 0, "<var name=\"ID\">102</var>"},
        {RVC_IOCTL_OBJECT_BY_ID, {102, 0}, 1, nullptr},  // input of 8 bytes
        {RVC_IOCTL_OBJECT_BY_ID, {999}, 1, nullptr},
        {RVC_IOCTL_OBJECT_BY_NUMBER, {3}, 0, "<var name=\"ID\">103</var>"},
        {RVC_IOCTL_OBJECT_BY_DEVICE_ID, {202, 77}, 0, "<var name=\"ID\">102</var>"},
        {RVC_IOCTL_DEVICE_BY_ID, {203}, 0, "<var name=\"Number\">13</var>"},
        {RVC_IOCTL_DEVICE_BY_NUMBER, {11}, 0, "<var name=\"ID\">201</var>"},
        {RVC_IOCTL_OBJECT_GROUP_BY_ID, {1}, 0, "<objectgrouplist>"},
        {RVC_IOCTL_OBJECT_GROUP_BY_ID, {2}, 1, nullptr},
        {99, {1}, 1, nullptr},
        {-1, {}, 1, nullptr},
    };
    // Each case passes its words as 4-byte input, so {102, 0} is 8 bytes, which the by-ID lookup
    // refuses. The by-device-ID case also passes 8 bytes ({202, 77}) and is accepted. Unknown
    // codes (99, -1) give 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        char xml[4096] = {};
        // Length is the word count times 4. The empty case gives length 0 with the data pointer of
        // an empty vector.
        const int32_t length = static_cast<int32_t>(c.input.size() * 4);
        EXPECT_EQ(library_->IOCtrl(h, c.code, c.input.data(), length, xml, sizeof(xml), nullptr),
                  c.result);
        if (c.expect != nullptr) {
            // Cases with a null `expect` check only the result. Cases that succeed must have the
            // quoted line somewhere in the XML.
            EXPECT_NE(std::string(xml).find(c.expect), std::string::npos) << xml;
        }
    }
    const std::string full = ObjectXml(h, 101);
    ASSERT_FALSE(full.empty());
    // The name is compared in the bytes Cp1251 gives, as is every expected server text in this
    // file.
    EXPECT_NE(full.find(Cp1251("Объект 1")), std::string::npos);
    // One byte more than the XML: room for its text and the terminating zero.
    std::vector<char> exact(full.size() + 1);
    uint32_t id = 101;
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_OBJECT_BY_ID, &id, 4, exact.data(),
                               static_cast<int32_t>(exact.size()), nullptr),
              0);
    // One byte less leaves no room for the terminator. The call returns 1 instead of writing a
    // shortened string.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_OBJECT_BY_ID, &id, 4, exact.data(),
                               static_cast<int32_t>(exact.size()) - 1, nullptr),
              1)
        << "XML that does not fit is refused, not cut";
}

TEST_F(StationSession, ArgumentChecks) {
    int32_t h = -1;
    // Created but never opened, so every call on `h` below meets the session in its unopened
    // state.
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    // Pre-filled, so the check at the end shows that no refused call wrote into it.
    char buffer[64] = "untouched";
    // Each case's call runs while the braced array is built, in the order written, and the results
    // are compared only afterwards. A call that changes state, such as the reset, therefore
    // affects the cases after it.
    struct Case {
        const char* what;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"open bad handle", library_->Open(h + 1, "127.0.0.1", 1, "u", "p"), 8},
        {"open negative handle", library_->Open(-1, "127.0.0.1", 1, "u", "p"), 8},
        {"open null host", library_->Open(h, nullptr, 1, "u", "p"), 2},
        {"open empty host", library_->Open(h, "", 1, "u", "p"), 2},
        {"open port 0", library_->Open(h, "127.0.0.1", 0, "u", "p"), 2},
        {"open port 65536", library_->Open(h, "127.0.0.1", 65536, "u", "p"), 2},
        {"open CR in user", library_->Open(h, "127.0.0.1", 1, "u\rx", "p"), 2},
        {"open LF in password", library_->Open(h, "127.0.0.1", 1, "u", "p\nx"), 2},
        {"open LF in host", library_->Open(h, "127.0.0.1\n[X]", 1, "u", "p"), 2},
        {"is connected", library_->IsConnected(h), 4},
        {"is connected bad handle", library_->IsConnected(5), 8},
        {"wait bad handle", library_->WaitEvent(5, 0, -1), 8},
        {"wait empty queue", library_->WaitEvent(h, 0, -1), 3},
        {"read bad handle", library_->ReadEvent(5, buffer, 10), 8},
        {"read null buffer", library_->ReadEvent(h, nullptr, 10), 2},
        {"read length 0", library_->ReadEvent(h, buffer, 0), 2},
        {"read negative length", library_->ReadEvent(h, buffer, -5), 6},
        {"read null buffer negative length", library_->ReadEvent(h, nullptr, -5), 2},
        {"read empty queue", library_->ReadEvent(h, buffer, sizeof(buffer)), 6},
        {"reset bad handle", library_->ResetEventQueue(5), 8},
        {"reset", library_->ResetEventQueue(h), 0},
        {"ioctl bad handle", library_->IOCtrl(5, 0, nullptr, 0, buffer, 4, nullptr), 8},
        {"ioctl negative output length", library_->IOCtrl(h, 0, nullptr, 0, buffer, -4, nullptr),
         1},
        {"ioctl null output", library_->IOCtrl(h, 12, nullptr, 0, nullptr, 4, nullptr), 1},
        {"ioctl null input", library_->IOCtrl(h, 2, nullptr, 4, buffer, 64, nullptr), 1},
        {"ioctl negative input length", library_->IOCtrl(h, 7, buffer, -8, buffer, 4, nullptr), 1},
        {"ioctl transparent short", library_->IOCtrl(h, 7, buffer, 7, buffer, 4, nullptr), 1},
        {"last error bad handle", library_->GetLastError(-1, buffer, sizeof(buffer)), 0},
        {"last error length 0", library_->GetLastError(h, buffer, 0), 2},
        {"last error null", library_->GetLastError(h, nullptr, 10), 2},
        {"close bad handle", library_->Close(5), 8},
    };
    // The codes as the cases pair them. 8 is for a bad or negative handle. 2 is for a null or
    // empty host, a port outside 1 to 65535, a CR or LF in host, user or password, a null buffer,
    // or length 0. 6 is for a negative read length or an empty queue. Every IOCtrl case returns 1.
    // A null buffer with length -5 gives 2, so the null check comes before the length sign.
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    // None of the refused calls wrote into `buffer`: not ReadEvent with length 10, and not the
    // IOCtrl cases that name it as output.
    EXPECT_STREQ(buffer, "untouched");
    // None of the refused opens above created the settings file.
    EXPECT_FALSE(folder_.Exists("rv_serverclientlib.ini")) << "refused opens write nothing";
}

TEST_F(StationSession, CreateHandsOutSessionsNotOpen) {
    CallbackRecorder other;
    int32_t first = -1;
    int32_t second = -1;
    ASSERT_EQ(library_->Create(&other, &first), 0);
    ASSERT_EQ(library_->Create(&recorder_, &second), 0);
    // A session that was created but not opened is handed out again, so the second Create returns
    // the same number.
    EXPECT_EQ(first, second);
    ASSERT_EQ(library_->Open(first, "127.0.0.1", server_.GetPort(), kUser, kPassword), 0);
    int32_t third = -1;
    ASSERT_EQ(library_->Create(&recorder_, &third), 0);
    // Once `first` is open, the next Create gets the following number.
    EXPECT_EQ(third, first + 1);
    // A null output pointer for the handle is accepted with 0.
    EXPECT_EQ(library_->Create(&recorder_, nullptr), 0);
    ASSERT_EQ(library_->Close(first), 0);
    int32_t again = -1;
    ASSERT_EQ(library_->Create(&recorder_, &again), 0);
    // Closing `first` makes its number available to Create again.
    EXPECT_EQ(again, first);
    library_->Finalize();
    // After Finalize even the once-open handle is reported as bad, with 8.
    EXPECT_EQ(library_->IsConnected(first), 8) << "handles are bad after finalize";
}

TEST_F(StationSession, BadCredentialsGiveTheServersText) {
    int32_t h = -1;
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    // The server refuses the login, so Open returns 4 and the session's last error is the server's
    // own message.
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, "wrong"), 4);
    EXPECT_EQ(LastError(h), Cp1251("Неверное имя пользователя или пароль"));
    EXPECT_EQ(library_->IsConnected(h), 4);
    int32_t again = -1;
    ASSERT_EQ(library_->Create(&recorder_, &again), 0);
    // The failed open leaves `h` reusable, just like a session that was never opened.
    EXPECT_EQ(again, h) << "a session that never opened is handed out again";
}

TEST_F(StationSession, SettingsFileHoldsTheServerButNoPassword) {
    // A file that already has a comment and a foreign section. The [Other] section is still found
    // afterwards, so the library's keys are merged in rather than replacing the file.
    folder_.Write("rv_serverclientlib.ini", "; kept comment\r\n[Other]\r\nKey=1\r\n");
    const int32_t h = OpenSession();
    const std::string ini = folder_.Read("rv_serverclientlib.ini");
    // The file is written with CRLF line ends. The host, the port and the user name are stored,
    // but not the password.
    EXPECT_NE(ini.find("ServerHost=127.0.0.1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ServerPort=" + std::to_string(server_.GetPort()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(ini.find("UserName=op\r\n"), std::string::npos);
    EXPECT_NE(ini.find("[Other]\r\nKey=1"), std::string::npos);
    EXPECT_EQ(ini.find(kPassword), std::string::npos);
    const std::string log = LogText();
    // The log gets a START banner while the library runs and the STOP banner only after Finalize.
    // The password appears in neither the log nor the settings file, before or after.
    EXPECT_NE(log.find("-------------------- START -------------------\r\n"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    library_->Close(h);
    library_->Finalize();
    EXPECT_NE(LogText().find("-------------------- STOP -------------------\r\n"),
              std::string::npos);
    EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(StationSession, AnOpenWithoutPasswordAfterCloseUsesTheStoredOne) {
    const int32_t h = OpenSession();
    ASSERT_EQ(library_->Close(h), 0);
    EXPECT_EQ(library_->IsConnected(h), 4);
    // A null password after a close reuses the one stored from the earlier open. The server counts
    // this as a second login.
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, nullptr), 0) << LastError(h);
    EXPECT_EQ(library_->IsConnected(h), 0);
    EXPECT_EQ(server_.GetLoginCount(), 2u);
    ASSERT_EQ(library_->Close(h), 0);
    // The failed open with "wrong" replaces the stored password, so the null-password open after
    // it fails too.
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, "wrong"), 4);
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, nullptr), 4)
        << "the password given last is the one kept";
}

TEST_F(StationSession, IsConnectedFromTheConnectOnBeforeTheLogin) {
    int32_t h = -1;
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    EXPECT_EQ(library_->IsConnected(h), 4) << "not connected yet";
    // The simulator holds its answer to the login, so Open blocks on the other thread while the
    // test inspects the state.
    server_.HoldAnswers(stationsim::kReqLogin);
    auto open = std::async(std::launch::async, [&] {
        return library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword);
    });
    // Any recorded request code means the connection is up and the login has been sent.
    ASSERT_TRUE(WaitFor([&] { return !server_.GetRequestCodes().empty(); }));
    EXPECT_EQ(library_->IsConnected(h), 0) << "connected while the login waits for its answer";
    server_.ReleaseAnswers();
    EXPECT_EQ(open.get(), 0);
    EXPECT_EQ(library_->IsConnected(h), 0);
}

TEST_F(StationSession, UnresolvableHostFailsAtOnce) {
    int32_t h = -1;
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    // A label longer than 63 characters: the resolver refuses it without asking any server.
    const std::string host = std::string(70, 'x') + ".invalid";
    const auto start = std::chrono::steady_clock::now();
    // Port 5000 is never tried: resolving the name fails first, and the error names the address
    // lookup.
    EXPECT_EQ(library_->Open(h, host.c_str(), 5000, kUser, kPassword), 4);
    // Well before the connect's time-out (FastOptions).
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);
    EXPECT_EQ(LastError(h), Cp1251("Невозможно получить адрес сервера"));
}

TEST_F(StationSession, RefusedConnectionFails) {
    int32_t h = -1;
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    // The port stays known, but nothing accepts on it, so the connect is refused rather than
    // waiting out a time-out.
    server_.StopListening();
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword), 4);
    EXPECT_EQ(LastError(h), Cp1251("Невозможно подсоединиться к серверу"));
}

// Answers of the server that fail a transparent request, each with its text; the session
// connects again before the next.
class FaultyAnswers : public SessionFixture {
protected:
    struct Case {
        Fault fault;
        std::string error;
    };
    // Opens one session and installs an echo device. For each case it sets the fault for 135,
    // expects the transparent request to fail with exactly the given last error, then clears the
    // fault and reopens the same handle, so every case starts on a fresh connection.
    void ExpectEachFails(const std::vector<Case>& cases) {
        const int32_t h = OpenSession();
        // A 12-byte request; its content does not matter, because every case fails on the answer.
        const uint32_t request[3] = {1, 2, 3};
        server_.SetDevice(std::make_shared<stationsim::CEchoDevice>());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.error);
            server_.SetFault(c.fault, 135);
            uint8_t out[16];
            EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 12, out, 16, nullptr), 1);
            EXPECT_EQ(LastError(h), c.error);
            server_.SetFault(Fault::None);
            ASSERT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword), 0);
        }
    }
};

TEST_F(FaultyAnswers, FaultyAnswersOfTheServer) {
    ExpectEachFails(
        {{Fault::BadStructure, "SendRequest - Receive packet isn't ANSWER-packet(struct error)"},
         {Fault::DropMidAnswer,
          "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)"}});
}

// Requests whose time-out a test waits out. The same time applies to every answer of the
// login, which a slowed process still has to get in time.
class ShortRequests : public FaultyAnswers {
protected:
    // The request time-out equals the device answer time from testsupport, which is short enough
    // for a test to wait out.
    static constexpr uint32_t kRequestMs = testsupport::kDeviceAnswerMs;
    void AdjustOptions(rvc::CSessionOptions& options) override {
        options.requestTimeoutMs = kRequestMs;
    }
};

TEST_F(ShortRequests, SilentServerFailsWithinTheRequestTimeout) {
    // With no code given, the fault silences the server for every request, the login included.
    server_.SetFault(Fault::Silent);
    int32_t h = -1;
    ASSERT_EQ(library_->Create(&recorder_, &h), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword), 4);
    // One request waited out: the login alone reached the server while the open waited.
    const std::vector<uint32_t> requests = server_.GetRequestCodes();
    // The open took at least one full request time-out before giving up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kRequestMs));
    EXPECT_EQ(requests, std::vector<uint32_t>{stationsim::kReqLogin});
    EXPECT_EQ(LastError(h), "SendRequest - Receive timeout");
    EXPECT_EQ(library_->IsConnected(h), 4);
}

// A cancelled request whose answer never comes: the next request waits for it up to the
// cancelled request's own time, then the connection is closed as on a time-out, so that the late
// answer cannot be taken for another's; the worker logs in again.
TEST_F(ShortRequests, AnAnswerACancelledRequestNeverGetsEndsTheConnectionAtItsTime) {
    server_.SetDevice(std::make_shared<stationsim::CEchoDevice>());
    const int32_t h = OpenSession();
    // Only the transparent request is left unanswered; the login has already been completed.
    server_.SetFault(Fault::Silent, stationsim::kReqTransparent);
    const std::vector<uint8_t> request = {1, 0, 0, 0, 9, 0, 0, 0, 0x11};
    auto cancelled = StartTransparent(*library_, h, request);
    // Waiting until the server has counted the request makes this the in-flight case. A cancel
    // that comes earlier ends the request unsent instead, as the test with the early cancel shows.
    ASSERT_TRUE(WaitFor(
        [&] { return CountOf(server_.GetRequestCodes(), stationsim::kReqTransparent) == 1; }));
    library_->IOCtrl(h, RVC_IOCTL_CANCEL_TRANSPARENT, nullptr, 0, nullptr, 0, nullptr);
    // The cancelled request fails, but the connection survives the cancel itself.
    EXPECT_EQ(cancelled.get().result, 1);
    EXPECT_EQ(library_->IsConnected(h), 0);

    server_.SetFault(Fault::None);
    const TransparentCall next = StartTransparent(*library_, h, request).get();
    EXPECT_EQ(next.result, 1);
    EXPECT_EQ(next.error, "SendRequest - Receive timeout");
    // Still one: the second request was never sent while the first one's answer was owed. It timed
    // out waiting, and the connection was then closed.
    EXPECT_EQ(CountOf(server_.GetRequestCodes(), stationsim::kReqTransparent), 1u);
    EXPECT_EQ(library_->IsConnected(h), 4);
    EXPECT_TRUE(recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_LOST, ""));
}

TEST_F(ShortRequests, AnswersThatNeverCompleteTimeOut) {
    ExpectEachFails({{Fault::WrongType, "SendRequest - Receive timeout"},
                     {Fault::SkipFragmentIndex, "SendRequest - Receive timeout"}});
}

TEST_F(StationSession, DroppedConnectionFailsTheWaitingRequestAtOnce) {
    const int32_t h = OpenSession();
    // The server drops the connection as soon as the request for 135 arrives, so the receive fails
    // when the socket closes rather than at the time-out.
    server_.SetFault(Fault::DropOnRequest, 135);
    const uint32_t request[2] = {1, 2};
    uint8_t out[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out, 8, nullptr), 1);
    // Well before the request's time-out (FastOptions).
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);
    // A closed socket is reported with the same text as an answer of type 0.
    EXPECT_EQ(LastError(h), "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)");
    EXPECT_EQ(library_->IsConnected(h), 4);
}

TEST_F(StationSession, CloseFailsAWaitingRequestAtOnce) {
    const int32_t h = OpenSession();
    server_.SetFault(Fault::Silent, 135);
    const uint32_t request[2] = {1, 2};
    auto call = std::async(std::launch::async, [&] {
        uint8_t out[8];
        return library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out, 8, nullptr);
    });
    // The code list is never empty here, since OpenSession's login codes are already recorded. The
    // wait ends once 135 was the last code received.
    ASSERT_TRUE(WaitFor([&] { return server_.GetRequestCodes().back() == 135; }));
    const auto start = std::chrono::steady_clock::now();
    // Close runs on the test thread and ends the receive the other thread is waiting in. That call
    // returns 1 well before its time-out.
    library_->Close(h);
    EXPECT_EQ(call.get(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);
    EXPECT_EQ(LastError(h), "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)");
}

// A device that answers with a fixed text, or fails.
class ScriptedDevice : public stationsim::IFakeDevice {
public:
    // Called for each transparent request the simulator passes on. It keeps a copy of the request
    // and then either fills `error` and returns false, or copies `reply` into the answer. The lock
    // is taken only inside this method.
    bool Transact(std::span<const uint8_t> request, stationsim::Bytes& answer,
                  std::string& error) override {
        std::lock_guard<std::mutex> lock(lock_);
        last.assign(request.begin(), request.end());
        if (fail) {
            error = "Прибор не отвечает";
            return false;
        }
        answer = reply;
        return true;
    }
    std::mutex lock_;
    stationsim::Bytes last;
    stationsim::Bytes reply;
    // When set, each later request fails with the text above instead of answering.
    bool fail = false;
};

TEST_F(StationSession, TransparentRequestReachesTheDevice) {
    auto device = std::make_shared<ScriptedDevice>();
    device->reply = {0xAA, 0x01, 0x02, 0x03, 0x04};
    server_.SetDevice(device);
    const int32_t h = OpenSession();
    const uint8_t request[10] = {7, 0, 0, 0, 9, 0, 0, 0, 0x55, 0x66};
    uint8_t out[16] = {};
    int32_t written = -1;
    // The 5-byte answer fits the 16-byte buffer, and `written` is its length.
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 10, out, 16, &written), 0);
    EXPECT_EQ(written, 5);
    EXPECT_EQ(stationsim::Bytes(out, out + 5), device->reply);
    EXPECT_EQ(device->last, stationsim::Bytes(request, request + 10));

    // An output of 3 still succeeds: the answer is cut to 3 bytes and `written` says 3.
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 10, out, 3, &written), 0);
    EXPECT_EQ(written, 3);
    // A null output with length 0 is accepted, and nothing is copied.
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 10, nullptr, 0, &written), 0);
    EXPECT_EQ(written, 0);

    device->fail = true;
    // A device error comes back as result 1 with the device's text. It is logged after "] - " and
    // leaves the connection up.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 10, out, 16, &written), 1);
    EXPECT_EQ(LastError(h), Cp1251("Прибор не отвечает"));
    EXPECT_NE(LogText().find("] - Прибор не отвечает\r\n"), std::string::npos);
    EXPECT_EQ(library_->IsConnected(h), 0) << "an error answer keeps the connection";
}

// A cancel that comes while no transparent request waits ends the next one at once, unsent, as
// its time running out would; code 17 forgets it, and other requests do not take it.
TEST_F(StationSession, ACancelBeforeTheTransparentRequestEndsItAtOnceUnlessForgotten) {
    auto device = std::make_shared<ScriptedDevice>();
    device->reply = {0xAA};
    server_.SetDevice(device);
    const int32_t h = OpenSession();
    const uint32_t request[2] = {1, 2};
    uint8_t out[8];
    // Counted after the login, so that only this test's requests show in the difference.
    const size_t before = server_.GetRequestCodes().size();
    // With no request waiting, the cancel is kept and then taken by the next transparent request.
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_CANCEL_TRANSPARENT, nullptr, 0, nullptr, 0, nullptr),
              0);
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out, 8, nullptr), 1);
    EXPECT_EQ(LastError(h), "SendRequest - Receive timeout");
    EXPECT_EQ(server_.GetRequestCodes().size(), before) << "the cancelled request was sent";
    EXPECT_EQ(library_->IsConnected(h), 0) << "an unsent request keeps the connection";
    // Taken once: the next request goes out.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out, 8, nullptr), 0);
    EXPECT_EQ(server_.GetRequestCodes().size(), before + 1);

    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_CANCEL_TRANSPARENT, nullptr, 0, nullptr, 0, nullptr),
              0);
    // Forgetting the kept cancel lets this request go out and succeed. The count rises by exactly
    // one.
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_KEEP_TRANSPARENT, nullptr, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out, 8, nullptr), 0);
    EXPECT_EQ(server_.GetRequestCodes().size(), before + 2);
}

// "Отмена" of a transparent request ends it and nothing else: the session keeps its connection,
// and the answer the server still sends for it is not taken for a later request's. A request
// that starts meanwhile waits for that answer before it is sent, and a cancel ends it unsent.
TEST_F(StationSession, ACancelledRequestKeepsTheConnectionAndItsLateAnswerGoesNowhere) {
    server_.SetDevice(std::make_shared<stationsim::CEchoDevice>());
    const int32_t h = OpenSession();
    // The last byte tags each request. The echo device answers with the request itself, so an
    // answer shows which request it belongs to.
    const auto request = [](uint8_t tag) {
        return std::vector<uint8_t>{1, 0, 0, 0, 9, 0, 0, 0, tag};
    };
    const auto sent = [&] {
        return CountOf(server_.GetRequestCodes(), stationsim::kReqTransparent);
    };
    const auto cancel = [&] {
        library_->IOCtrl(h, RVC_IOCTL_CANCEL_TRANSPARENT, nullptr, 0, nullptr, 0, nullptr);
    };

    // The server receives transparent requests but keeps their answers back until ReleaseAnswers.
    server_.HoldAnswers(stationsim::kReqTransparent);
    auto first = StartTransparent(*library_, h, request(1));
    ASSERT_TRUE(WaitFor([&] { return sent() == 1; }));
    cancel();
    const TransparentCall one = first.get();
    EXPECT_EQ(one.result, 1);
    EXPECT_EQ(one.error, "SendRequest - Receive timeout");
    EXPECT_EQ(library_->IsConnected(h), 0) << "the cancel cost the connection";

    // The answer to the first is still owed: the second waits for it (the pause lets it reach
    // that wait; a cancel that came before would end it the same way) and is cancelled unsent.
    auto second = StartTransparent(*library_, h, request(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel();
    const TransparentCall two = second.get();
    EXPECT_EQ(two.result, 1);
    EXPECT_EQ(two.error, "SendRequest - Receive timeout");
    // Still one: the second request never reached the server.
    EXPECT_EQ(sent(), 1u);

    // The server answers the first; the third gets its own answer, not that one.
    server_.ReleaseAnswers();
    // This request goes out only after the first one's owed answer has arrived and been dropped.
    // What it receives is its own echo, tagged 3.
    const TransparentCall three = StartTransparent(*library_, h, request(3)).get();
    EXPECT_EQ(three.result, 0) << three.error;
    EXPECT_EQ(three.answer, request(3));
    EXPECT_EQ(sent(), 2u);
    // There was no new login, so the connection was never dropped during the cancels.
    EXPECT_EQ(server_.GetLoginCount(), 1u);
    EXPECT_EQ(library_->IsConnected(h), 0);
    // None of the host callbacks reported a lost connection.
    for (const auto& call : recorder_.Calls()) {
        EXPECT_NE(call.code, RVC_NOTIFY_CONNECTION_LOST);
    }
}

TEST_F(StationSession, LargeAnswersArriveInManyFragmentsAndPieces) {
    auto device = std::make_shared<ScriptedDevice>();
    // 20000 bytes in a varying pattern, so a lost or misplaced piece shows up as a mismatch.
    for (int i = 0; i < 20000; ++i)
        device->reply.push_back(static_cast<uint8_t>(i * 7));
    server_.SetDevice(device);
    // Set before OpenSession, so the login answers also arrive in pieces.
    server_.SetDribble(true);
    const int32_t h = OpenSession();
    std::vector<uint8_t> request(9000, 0x42);  // two frames out as well
    std::vector<uint8_t> out(30000);
    int32_t written = 0;
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request.data(), 9000, out.data(), 30000,
                               &written),
              0);
    // The whole answer, reassembled, fits the 30000-byte output and is reported as exactly 20000
    // bytes.
    ASSERT_EQ(written, 20000);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20000), device->reply);
    EXPECT_EQ(device->last, request);
}

TEST_F(StationSession, ObjectLists) {
    stationsim::DataSet data = MakeDataSet();
    auto sensor = [](uint32_t id, uint32_t state, uint32_t number) {
        return SimRecord(RecordKind::Sensor)
            .Set("ID", id)
            .Set("State", state)
            .Set("Number", number);
    };
    // Sensors in ID order 1, 2, 3 with states 3, 3, 10. The check below expects them back in the
    // order 3, 2, 1.
    data.sensors[101] = {sensor(1, 3, 1), sensor(2, 3, 1), sensor(3, 10, 9)};
    data.clients[101] = {SimRecord(RecordKind::Client).Set("ID", 5).SetText("Name", "Иванов")};
    data.objectPins[101] = {SimRecord(RecordKind::Pin).Set("ID", 6)};
    data.schedules[101] = {SimRecord(RecordKind::Schedule).Set("ID", 7).Set("DayOfWeek", 3)};
    data.images[101] = {SimRecord(RecordKind::Image).Set("ID", 8).SetBytes("Data", {1, 2})};
    server_.SetDataSet(data);
    const int32_t h = OpenSession();
    const uint32_t object = 101;
    char xml[16384];
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_SENSORS, &object, 4, xml, sizeof(xml), nullptr), 0);
    const std::string sensors = xml;
    const size_t third = sensors.find("<var name=\"ID\">3</var>");
    const size_t second = sensors.find("<var name=\"ID\">2</var>");
    const size_t first = sensors.find("<var name=\"ID\">1</var>");
    // Each position must be found and in order; a missing ID gives npos, which fails the
    // comparison.
    EXPECT_TRUE(third < second && second < first) << sensors;
    // The sensor list is requested from the server on the call; the last request code it received
    // is 105.
    EXPECT_EQ(server_.GetRequestCodes().back(), 105u);

    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_CLIENTS, &object, 4, xml, sizeof(xml), nullptr), 0);
    EXPECT_NE(std::string(xml).find("<clientlist>"), std::string::npos);
    EXPECT_NE(std::string(xml).find(Cp1251("Иванов")), std::string::npos);
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_PINS, &object, 4, xml, sizeof(xml), nullptr), 0);
    EXPECT_NE(std::string(xml).find("<var name=\"ID\">6</var>"), std::string::npos);
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_SCHEDULES, &object, 4, xml, sizeof(xml), nullptr), 0);
    EXPECT_NE(std::string(xml).find("<var name=\"DayOfWeek\">3</var>"), std::string::npos);

    int32_t written = 0;
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_IMAGES, &object, 4, xml, sizeof(xml), &written), 0);
    const std::string images = xml;
    EXPECT_NE(images.find("<var name=\"Data\">0102</var>"), std::string::npos);
    // `written` counts the XML and its terminating zero.
    EXPECT_EQ(written, static_cast<int32_t>(images.size() + 1));
    // A 20-byte output is too small. The call returns 1, and `written` still reports the length
    // needed.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_IMAGES, &object, 4, xml, 20, &written), 1);
    EXPECT_EQ(written, static_cast<int32_t>(images.size() + 1)) << "the length needed";

    // 555 is no object of the data set. Its sensor list is empty, yet the call succeeds.
    const uint32_t empty = 555;
    ASSERT_EQ(library_->IOCtrl(h, RVC_IOCTL_SENSORS, &empty, 4, xml, sizeof(xml), nullptr), 0);
    EXPECT_NE(std::string(xml).find("<sensorlist />"), std::string::npos);
    // The same lookup with 8 input bytes is refused with 1.
    EXPECT_EQ(library_->IOCtrl(h, RVC_IOCTL_SENSORS, &empty, 8, xml, sizeof(xml), nullptr), 1);
}

TEST_F(StationSession, AFailedOpenLeavesTheCachesAsFarAsTheyWereFilled) {
    const int32_t h = OpenSession();
    ServeLoginFailingAtTheDeviceList();
    // The second open fails at the device list after one object has arrived.
    EXPECT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword), 4);
    // The caches hold only what this failed login loaded: object 101, and no devices or groups.
    // The full caches of the first open are gone, unlike after a failed reconnection of the
    // worker.
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101}));
    EXPECT_EQ(Ids(h, RVC_IOCTL_DEVICE_IDS), (std::vector<uint32_t>{}));
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_GROUP_IDS), (std::vector<uint32_t>{}));
}

TEST_F(StationSession, DeviceCountLimitsTheList) {
    stationsim::DataSet data = MakeDataSet();
    stationsim::Bytes devices;
    // The answer the server gives to 119 is replaced: it declares 3 devices but carries only 2
    // encoded records. The cache ends up holding the 2 that were there.
    stationsim::PutU32(devices, 3);
    stationsim::PutBytes(devices, data.devices[0].Encode());
    stationsim::PutBytes(devices, data.devices[1].Encode());
    data.rawAnswers[119] = devices;
    server_.SetDataSet(data);
    const int32_t h = OpenSession();
    EXPECT_EQ(Ids(h, RVC_IOCTL_DEVICE_IDS), (std::vector<uint32_t>{201, 202}));
}

// Requests that would wait long for their answers (FastOptions), and a bound on packets of 1 MiB.
class BoundedPackets : public SessionFixture {
protected:
    // 1 << 20 = 1048576 bytes, the largest packet the session accepts.
    static constexpr uint32_t kBound = 1 << 20;
    void AdjustOptions(rvc::CSessionOptions& options) override { options.largestPacket = kBound; }
};

TEST_F(BoundedPackets, AnAnswerAboveTheBoundIsRefusedAtOnceAndOneAtTheBoundPasses) {
    auto device = std::make_shared<ScriptedDevice>();
    server_.SetDevice(device);
    const int32_t h = OpenSession();
    const uint32_t request[2] = {1, 2};
    const struct {
        const char* what;
        uint32_t declared;  // 0: the answer's own length
        size_t replyLength;
    } cases[] = {
        {"4 GB declared", 0xFFFFFFFFu, 20000},
        {"one byte above the bound declared", kBound + 1, 20000},
        {"an answer of exactly the bound", 0, kBound - 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device->reply.assign(c.replyLength, 0);
        // Every 4093rd byte carries its block number, so a shifted or missing piece fails the
        // compare.
        for (size_t i = 0; i < c.replyLength; i += 4093)
            device->reply[i] = static_cast<uint8_t>(i / 4093);
        server_.SetInflatedTotal(c.declared);
        // The fault is set only in the refused cases, so the case at the bound runs clean.
        server_.SetFault(c.declared != 0 ? Fault::InflatedTotal : Fault::None, 135);
        // The refused cases need no room. The passing case gets an output exactly the size of the
        // reply.
        std::vector<uint8_t> out(c.declared == 0 ? c.replyLength : 16);
        int32_t written = 0;
        const auto start = std::chrono::steady_clock::now();
        const int32_t result = library_->IOCtrl(h, RVC_IOCTL_TRANSPARENT, request, 8, out.data(),
                                                static_cast<int32_t>(out.size()), &written);
        if (c.declared == 0) {
            ASSERT_EQ(result, 0) << LastError(h);
            ASSERT_EQ(static_cast<size_t>(written), c.replyLength);
            EXPECT_TRUE(out == device->reply);
            EXPECT_EQ(library_->IsConnected(h), 0);
            continue;
        }
        EXPECT_EQ(result, 1);
        // The refusal comes from the declared total alone, well before the request time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);
        EXPECT_EQ(LastError(h), "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)");
        EXPECT_EQ(library_->IsConnected(h), 4);
        // The log line holds the declared total and the bound, in the text that
        // OversizedPacketLine builds.
        EXPECT_NE(LogText().find(OversizedPacketLine(c.declared, kBound)), std::string::npos);
        server_.SetFault(Fault::None);
        // The refusal closed the connection (IsConnected is 4), so the next case needs a fresh
        // open.
        ASSERT_EQ(library_->Open(h, "127.0.0.1", server_.GetPort(), kUser, kPassword), 0);
    }
}

// A keep-alive after 40 ms of quiet, which a slowed server still answers in time.
class KeepAliveSession : public SessionFixture {
protected:
    // An idle wait of 40 ms: with no traffic for that long, the worker sends a keep-alive.
    void AdjustOptions(rvc::CSessionOptions& options) override { options.idleWaitMs = 40; }
};

// Keep-alives whose answer a test lets the time run out for: the server ignores them or is gone.
class ShortKeepAliveSession : public KeepAliveSession {
    // Keeps the 40 ms idle wait of the base class and cuts the wait for a keep-alive answer to 300
    // ms.
    void AdjustOptions(rvc::CSessionOptions& options) override {
        KeepAliveSession::AdjustOptions(options);
        options.keepAliveTimeoutMs = 300;
    }
};

TEST_F(KeepAliveSession, AnsweredKeepAlivesKeepTheConnection) {
    const int32_t h = OpenSession();
    // Three keep-alives answered and still a single login, so no reconnection happened.
    ASSERT_TRUE(WaitFor([&] { return server_.GetKeepAliveCount() >= 3; }));
    EXPECT_EQ(server_.GetLoginCount(), 1u);
    EXPECT_EQ(library_->IsConnected(h), 0);
}

TEST_F(ShortKeepAliveSession, AnIgnoredKeepAliveLeadsToAReconnection) {
    const int32_t h = OpenSession();
    server_.SetFault(Fault::IgnoreKeepAlives);
    // The server checks the login text: a second login carries the stored password.
    ASSERT_TRUE(WaitFor([&] { return server_.GetLoginCount() >= 2; }));
    const std::string line =
        "Установлено соединения с сервером (сервер 127.0.0.1:" + std::to_string(server_.GetPort()) +
        ", пользователь op)\r\n";
    ASSERT_TRUE(WaitFor([&] { return LogText().find(line) != std::string::npos; })) << LogText();
    // With the fault cleared, keep-alives are answered again and the session settles as connected.
    server_.SetFault(Fault::None);
    ASSERT_TRUE(WaitFor([&] { return library_->IsConnected(h) == 0; }));
    EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(ShortKeepAliveSession, ALostServerIsLoggedAndFoundAgain) {
    const int32_t h = OpenSession();
    // With the listener stopped and the connections dropped, both the keep-alive and every
    // reconnect attempt fail until StartListening.
    server_.StopListening();
    server_.DropConnections();
    const std::string lost =
        "Потеря соединения с сервером (сервер 127.0.0.1:" + std::to_string(server_.GetPort()) +
        ", пользователь op)\r\n";
    ASSERT_TRUE(WaitFor([&] { return LogText().find(lost) != std::string::npos; }));
    EXPECT_EQ(library_->IsConnected(h), 4);
    // Once the port accepts again, the worker logs in on its own and reloads the caches, as the
    // object IDs show.
    ASSERT_TRUE(server_.StartListening());
    ASSERT_TRUE(WaitFor([&] { return library_->IsConnected(h) == 0; }));
    EXPECT_TRUE(WaitFor(
        [&] { return LogText().find("Установлено соединения с сервером") != std::string::npos; }));
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101, 102, 103}));
}

TEST_F(ShortKeepAliveSession, AFailedReconnectionKeepsTheCachesItHad) {
    const int32_t h = OpenSession();
    // From here on every login fails at the device list.
    ServeLoginFailingAtTheDeviceList();
    // The ignored keep-alive drops the connection, and the worker's reconnection then fails.
    server_.SetFault(Fault::IgnoreKeepAlives);
    ASSERT_TRUE(WaitFor(
        [&] { return LogText().find("Потеря соединения с сервером") != std::string::npos; }));
    // The caches still hold the full data of the first login, unlike a failed Open, which leaves
    // only what it loaded.
    EXPECT_EQ(Ids(h, RVC_IOCTL_OBJECT_IDS), (std::vector<uint32_t>{101, 102, 103}));
    EXPECT_EQ(Ids(h, RVC_IOCTL_DEVICE_IDS), (std::vector<uint32_t>{201, 202, 203}));
}

TEST_F(KeepAliveSession, AClosedSessionDoesNotReconnect) {
    const int32_t h = OpenSession();
    ASSERT_EQ(library_->Close(h), 0);
    const size_t before = server_.GetKeepAliveCount();
    // 200 ms is five idle waits of 40 ms, and no keep-alive or login may happen in that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server_.GetKeepAliveCount(), before);
    EXPECT_EQ(server_.GetLoginCount(), 1u);
    EXPECT_EQ(library_->IsConnected(h), 4);
}

// The connection's own losses and the worker's own logins, as the host is told of them.
class ReconnectingSession : public SessionFixture {
protected:
    static constexpr std::chrono::seconds kLong{30};

    // Keep-alives after 50 ms of quiet, but their answers are waited for 600 s. Losses in these
    // tests are therefore noticed through the closed socket or a bad frame, never through a
    // keep-alive time-out.
    void AdjustOptions(rvc::CSessionOptions& options) override {
        options.idleWaitMs = 50;
        options.keepAliveTimeoutMs = 600000;  // longer than any test waits
        options.requestTimeoutMs = 20000;
    }
    // The notify codes of the connection's news, in order, and whether every one came without
    // a text.
    std::vector<int32_t> ConnectionNews(bool* textless = nullptr) {
        // Starts true and turns false at the first matching call that has text. With no matching
        // calls it stays true.
        std::vector<int32_t> codes;
        bool empty = true;
        for (const auto& call : recorder_.Calls()) {
            if (call.code == RVC_NOTIFY_CONNECTION_LOST ||
                call.code == RVC_NOTIFY_CONNECTION_RESTORED) {
                codes.push_back(call.code);
                empty = empty && call.text.empty();
            }
        }
        if (textless != nullptr) {
            *textless = empty;
        }
        return codes;
    }
    size_t CountInLog(const std::string& line) {
        const std::string log = LogText();
        size_t count = 0;
        // The search resumes one byte past each hit, so overlapping occurrences are counted too.
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(ReconnectingSession, TheHostIsToldOnceOfALostConnectionAndOfTheLoginThatRestoresIt) {
    const int32_t h = OpenSession();
    server_.StopListening();
    server_.DropConnections();
    // The host is told of the loss as soon as the server drops the connection.
    ASSERT_TRUE(recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_LOST, "", kLong));
    EXPECT_EQ(library_->IsConnected(h), 4);
    const std::string failed =
        "Потеря соединения с сервером (сервер 127.0.0.1:" + std::to_string(server_.GetPort()) +
        ", пользователь op)\r\n";
    // At least two loss lines in the log: the worker kept trying while the server stayed away, yet
    // the check at the end expects a single loss notice to the host.
    ASSERT_TRUE(WaitFor([&] { return CountInLog(failed) >= 2; }, kLong)) << LogText();
    EXPECT_NE(LogText().find("] - The server closed the connection\r\n"), std::string::npos);

    ASSERT_TRUE(server_.StartListening());
    ASSERT_TRUE(recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_RESTORED, "", kLong));
    EXPECT_EQ(library_->IsConnected(h), 0);
    bool textless = false;
    EXPECT_EQ(ConnectionNews(&textless),
              (std::vector<int32_t>{RVC_NOTIFY_CONNECTION_LOST, RVC_NOTIFY_CONNECTION_RESTORED}));
    // Both notices reached the host without text.
    EXPECT_TRUE(textless);
}

TEST_F(ReconnectingSession, AConnectionLostWhileAKeepAliveWaitsIsToldWithoutWaitingForIt) {
    const int32_t h = OpenSession();
    server_.SetFault(Fault::IgnoreKeepAlives);
    // A keep-alive is now waiting for an answer that will not come.
    ASSERT_TRUE(WaitFor([&] { return server_.GetKeepAliveCount() >= 1; }, kLong));
    server_.StopListening();
    server_.DropConnections();
    // The loss is reported although that keep-alive's 600 s wait is far from over.
    ASSERT_TRUE(recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_LOST, "", kLong));
    EXPECT_EQ(library_->IsConnected(h), 4);
    server_.SetFault(Fault::None);
    ASSERT_TRUE(server_.StartListening());
    ASSERT_TRUE(recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_RESTORED, "", kLong));
    EXPECT_EQ(ConnectionNews(),
              (std::vector<int32_t>{RVC_NOTIFY_CONNECTION_LOST, RVC_NOTIFY_CONNECTION_RESTORED}));
}

TEST_F(ShortKeepAliveSession, AServerThatStopsAnsweringIsToldLostAndTheNewLoginRestored) {
    OpenSession();
    server_.SetFault(Fault::IgnoreKeepAlives);
    // The new login loads the caches afresh: the host is to read every state again.
    ASSERT_TRUE(
        recorder_.WaitForCall(RVC_NOTIFY_CONNECTION_RESTORED, "", std::chrono::seconds(30)));
    server_.SetFault(Fault::None);
    std::vector<int32_t> news;
    for (const auto& call : recorder_.Calls()) {
        if (call.code == RVC_NOTIFY_CONNECTION_LOST || call.code == RVC_NOTIFY_CONNECTION_RESTORED)
            news.push_back(call.code);
    }
    // At least two, because more losses may follow before the fault is cleared; only the first two
    // are checked.
    ASSERT_GE(news.size(), 2u);
    EXPECT_EQ(news[0], RVC_NOTIFY_CONNECTION_LOST);
    EXPECT_EQ(news[1], RVC_NOTIFY_CONNECTION_RESTORED);
}

TEST_F(ReconnectingSession, AMalformedHeaderClosesTheConnectionWithItsReasonInTheLog) {
    const int32_t h = OpenSession();
    const Bytes none;
    // FrameBytes takes the fields in the order the reasons name them: type, total, fragment
    // length, fragment count, index, then the fragment's bytes. Worked example: a total of 8165 in
    // one fragment is above 1 × 8164, and 16329 is 2 × 8164 + 1 in two fragments.
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"a total above its fragment count times 8164", FrameBytes(2, 8165, 0, 1, 0, none),
         "total above what its fragments can carry: type 2, total 8165, fragment length 0, "
         "fragment count 1, index 0, largest fragment 8164"},
        {"a total above two fragments", FrameBytes(3, 2 * 8164 + 1, 4, 2, 0, {1, 2, 3, 4}),
         "total above what its fragments can carry: type 3, total 16329, fragment length 4, "
         "fragment count 2, index 0, largest fragment 8164"},
        {"type 5", FrameBytes(5, 0, 0, 1, 0, none),
         "packet type above 3: type 5, total 0, fragment length 0, fragment count 1, index 0, "
         "largest fragment 8164"},
        {"a fragment longer than the total", FrameBytes(2, 4, 8, 1, 0, Bytes(8, 0)),
         "fragment length above the total: type 2, total 4, fragment length 8, fragment count 1, "
         "index 0, largest fragment 8164"},
        {"a fragment above the largest", FrameBytes(2, 9000, 8165, 2, 0, Bytes(8165, 0)),
         "fragment length above the largest fragment: type 2, total 9000, fragment length "
         "8165, fragment count 2, index 0, largest fragment 8164"},
        {"no fragments", FrameBytes(2, 0, 0, 0, 0, none),
         "no fragments: type 2, total 0, fragment length 0, fragment count 0, index 0, largest "
         "fragment 8164"},
        {"an index outside the count", FrameBytes(2, 0, 0, 1, 1, none),
         "fragment index outside the fragment count: type 2, total 0, fragment length 0, "
         "fragment count 1, index 1, largest fragment 8164"},
        {"no magic", ByteWriter().Text("IRVX").U32s({2, 0, 0, 0, 1, 0}).Get(),
         "no frame magic: bytes 49 52 56 58"},
    };
    size_t restored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The raw bytes must have gone out on at least one connection.
        ASSERT_GE(server_.SendRaw(c.bytes), 1u);
        const std::string line = std::string("] - A server frame cannot be read (") + c.reason +
                                 "): the connection is closed\r\n";
        EXPECT_TRUE(WaitFor([&] { return LogText().find(line) != std::string::npos; }, kLong))
            << LogText();
        // Told lost, then restored by the worker's own login before the next case.
        ++restored;
        // After n cases there are n loss and n restore notices, 2n in all. The login count is n +
        // 1, counting the first OpenSession.
        ASSERT_TRUE(WaitFor([&] { return ConnectionNews().size() == 2 * restored; }, kLong));
        ASSERT_TRUE(WaitFor([&] { return server_.GetLoginCount() == 1 + restored; }, kLong));
    }
    EXPECT_EQ(library_->IsConnected(h), 0);
}

TEST(SessionSettings, PortAndHostDefaults) {
    struct Case {
        const char* ini;
        const char* host;
        int port;
    } cases[] = {
        {"", "localhost", 5000},
        {"[Main]\r\nServerHost=\r\nServerPort=0\r\n", "localhost", 5000},
        {"[Main]\r\nServerPort=abc\r\n", "localhost", 5000},
        {"[Main]\r\nServerPort=-3\r\n", "localhost", 5000},
        {"[Main]\r\nServerHost=10.0.0.5\r\nServerPort=5001\r\nUserName=op\r\n", "10.0.0.5", 5001},
        // saved by an editor with a UTF-8 byte order mark
        {"\xEF\xBB\xBF[Main]\r\nServerHost=10.0.0.6\r\nServerPort=5002\r\n", "10.0.0.6", 5002},
    };
    // An empty host, a port of 0, a port that is not a number or a negative port all fall back to
    // localhost:5000. A UTF-8 byte order mark before the section is passed over.
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        folder.Write("rv_serverclientlib.ini", c.ini);
        // A session built directly, with number 3, no callback and no context, that takes its
        // settings from this case's own folder.
        rvc::CServerClientSession session(3, nullptr, nullptr, FastOptions(folder.Path()));
        const auto server = session.GetServerSettings();
        EXPECT_EQ(server.host, c.host) << c.ini;
        EXPECT_EQ(server.port, c.port) << c.ini;
    }
}

// The settings file behind a link is read and written where the link points, and the link
// stays; a device is never opened, and a file far too large is neither read nor replaced: the
// log tells why and the session goes on with what it is given.
TEST_F(StationSession, SettingsBehindALinkADeviceOrAHugeFile) {
    const std::string name = "rv_serverclientlib.ini";
    // The real file lives in kept/, and the name in the test folder is a symbolic link to it.
    ASSERT_TRUE(MakeFolders(folder_.File("kept")));
    folder_.Write("kept/" + name, "[Other]\r\nKey=1\r\n");
    ASSERT_TRUE(testsupport::MakeLink("kept/" + name, folder_.File(name)));
    // Opening and closing once makes the library write its settings through the link.
    ASSERT_EQ(library_->Close(OpenSession()), 0);
    // The link itself is still a link after the write, and the target holds both the old section
    // and the new keys.
    EXPECT_TRUE(testsupport::IsLink(folder_.File(name)));
    const std::string kept = folder_.Read("kept/" + name);
    EXPECT_NE(kept.find("[Other]\r\nKey=1"), std::string::npos) << kept;
    EXPECT_NE(kept.find("UserName=op\r\n"), std::string::npos) << kept;

    // WasOpened, checked at the end, shows whether anything opened this device.
    testsupport::WatchedDevice device;
    ASSERT_TRUE(device.IsReady());
    // 64 << 30 bytes is 64 GiB, created sparse so that it takes no real disk space.
    const long long hugeSize = 64LL << 30;
    const struct {
        const char* what;
        std::string logged;
    } cases[] = {
        {"device", "Cannot read " + folder_.File(name) + ": not a regular file (errno -1000)"},
        {"huge", "Cannot read " + folder_.File(name) + ": File too large (errno 27)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link or file left by the earlier step before this case puts its own in
        // place.
        std::remove(folder_.File(name).c_str());
        if (std::string(c.what) == "device") {
            ASSERT_TRUE(testsupport::MakeLink(device.Path(), folder_.File(name)));
        } else {
            ASSERT_TRUE(testsupport::MakeSparseFile(folder_.File(name),
                                                    static_cast<unsigned long long>(hugeSize)));
        }
        library_->Finalize();  // a new session reads the file again
        library_->Initialize(&CallbackRecorder::Callback);
        const int32_t h = OpenSession();
        EXPECT_EQ(library_->IsConnected(h), 0);
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
        ASSERT_EQ(library_->Close(h), 0);
    }
    EXPECT_FALSE(device.WasOpened());
    // The huge file still has its size, so the library neither read nor replaced it.
    EXPECT_EQ(testsupport::FileSize(folder_.File(name)), hugeSize);
}

// Settings that are not text are never read nor replaced: the log tells why and the session goes
// on with what it is given.
TEST_F(StationSession, SettingsThatAreNotTextAreLoggedAndKept) {
    const std::string name = "rv_serverclientlib.ini";
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"UTF-16", std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0", 18),
         "text in UTF-16 (errno -1001)"},
        {"zero byte", "[Main]\r\nUserName=" + std::string(1, '\0') + "\r\n",
         "zero byte in text (errno -1002)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the raw bytes, including the zero byte in the second case.
        folder_.Write(name, c.bytes);
        library_->Finalize();  // a new session reads the file again
        library_->Initialize(&CallbackRecorder::Callback);
        const int32_t h = OpenSession();
        EXPECT_EQ(library_->IsConnected(h), 0);
        EXPECT_NE(LogText().find("Cannot read " + folder_.File(name) + ": " + c.logged),
                  std::string::npos)
            << LogText();
        ASSERT_EQ(library_->Close(h), 0);
        // The file is byte for byte as written: the session's open did not save settings over it.
        EXPECT_EQ(folder_.Read(name), c.bytes);
    }
}

}  // namespace
