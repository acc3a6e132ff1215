// The frame codec and packet reassembly, the bytes the client puts on the wire, and what the
// client makes of malformed frames and answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "ServerConnection.h"
#include "ServerFrameCodec.h"
#include "StationTestSupport.h"

namespace {

using namespace stationtest;
using rvc::CServerFrameCodec;
using rvc::CServerPacket;

// Records every push as a (code, body) pair. The mutex exists because the test reads pushes while
// the connection may still be storing them.
class NullSink : public rvc::IPushSink {
public:
    void StorePush(uint64_t, uint32_t code, std::span<const uint8_t> body) override {
        std::lock_guard<std::mutex> lock(lock_);
        pushes.emplace_back(code, Bytes(body.begin(), body.end()));
    }
    std::mutex lock_;
    std::vector<std::pair<uint32_t, Bytes>> pushes;
};

// A frame is a 28-byte header followed by its fragment's data, 28 + 5 = 33 bytes here.
TEST(FrameCodec, ParsesAWholeFrameAndWaitsForMore) {
    CServerFrameCodec codec;
    const Bytes frame = FrameBytes(3, 5, 5, 1, 0, {1, 2, 3, 4, 5});
    CServerPacket fragment;
    // Every prefix returns 0, meaning "wait for more bytes". That holds both for a header cut
    // short (27) and for a complete header whose data is still missing (28 to 32).
    for (size_t cut : {0, 3, 4, 27, 28, 32}) {
        EXPECT_EQ(codec.ParseServerFrame(std::span(frame.data(), cut), fragment), 0) << cut;
    }
    // A complete frame returns the number of bytes it used, 33, and fills the fragment from the
    // header and data.
    ASSERT_EQ(codec.ParseServerFrame(frame, fragment), 33);
    EXPECT_EQ(fragment.type, 3u);
    EXPECT_EQ(fragment.total, 5u);
    EXPECT_EQ(fragment.count, 1u);
    EXPECT_EQ(fragment.lastIndex, 0u);
    EXPECT_EQ(fragment.data, (Bytes{1, 2, 3, 4, 5}));
}

// Each case is rejected with kBadFrame, including frames with no data at all, so the header alone
// must be enough to tell.
TEST(FrameCodec, RefusesFramesThatCanNeverBeAccepted) {
    CServerFrameCodec codec;
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"wrong magic", ByteWriter().Text("IRVX").U32(3).Get()},
        {"type 5", FrameBytes(5, 0, 0, 1, 0, {})},
        {"fragment above total", FrameBytes(3, 2, 4, 1, 0, {1, 2, 3, 4})},
        {"fragment above 8164", FrameBytes(3, 9000, 8165, 2, 0, {})},
        {"no fragments", FrameBytes(3, 0, 0, 0, 0, {})},
        {"index outside count", FrameBytes(3, 0, 0, 1, 1, {})},
        {"total beyond the fragments", FrameBytes(3, 8165, 0, 1, 0, {})},
        {"negative total", FrameBytes(3, 0x80000000u, 0, 1, 0, {})},
    };
    for (const Case& c : cases) {
        CServerPacket fragment;
        EXPECT_EQ(codec.ParseServerFrame(c.bytes, fragment), CServerFrameCodec::kBadFrame)
            << c.what;
    }
}

// The first frame of a packet, full of data, declaring `total`.
Bytes FirstFrameOf(uint32_t total) {
    // Each frame is 28 + 8164 = 8192 bytes, the length the accepted cases below expect. The count
    // total / 8164 + 1 matches what GetFragmentCount gives for that total.
    return FrameBytes(3, total, 8164, total / 8164 + 1, 0, Bytes(8164, 0x5A));
}

// The codec's largest accepted packet total; the oversized-packet test below checks the log
// against 64 << 20.
constexpr uint32_t kBound = static_cast<uint32_t>(CServerFrameCodec::kLargestPacket);

TEST(FrameCodec, TakesPacketsUpToTheBoundAndRefusesLargerOnesByTheHeader) {
    CServerFrameCodec codec;
    const struct {
        const char* what;
        uint32_t total;
        bool taken;
    } cases[] = {
        {"4 GB", 0xFFFFFFFFu, false},
        {"one byte above the bound", kBound + 1, false},
        {"the bound", kBound, true},
        {"one byte below the bound", kBound - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes frame = FirstFrameOf(c.total);
        CServerPacket fragment;
        if (c.taken) {
            // For an acceptable total, the header alone asks for more data rather than returning
            // an error.
            EXPECT_EQ(codec.ParseServerFrame(std::span(frame.data(), 28), fragment), 0);
            EXPECT_EQ(codec.ParseServerFrame(frame, fragment), 8192);
            continue;
        }
        // Refused from the header alone, before the fragment's data has come.
        EXPECT_EQ(codec.ParseServerFrame(std::span(frame.data(), 28), fragment),
                  CServerFrameCodec::kPacketTooLarge);
        // A refused header still leaves the declared total in the fragment, but no data.
        EXPECT_EQ(fragment.total, c.total);
        EXPECT_TRUE(fragment.data.empty());
        EXPECT_EQ(codec.ParseServerFrame(frame, fragment), CServerFrameCodec::kPacketTooLarge);
    }
}

// The count is n / 8164 + 1. An exact multiple therefore gets an extra empty fragment: 8164 gives
// 2 fragments and 16328 gives 3.
TEST(FrameCodec, BuildsFragmentsOf8164Bytes) {
    CServerFrameCodec codec;
    EXPECT_EQ(codec.GetFragmentCount(0), 1u);
    EXPECT_EQ(codec.GetFragmentCount(8163), 1u);
    EXPECT_EQ(codec.GetFragmentCount(8164), 2u);
    EXPECT_EQ(codec.GetFragmentCount(16328), 3u);

    // 8170 bytes split as 8164 + 6. Fragment 1 is then 28 + 6 = 34 bytes, and its header declares
    // total 8170, length 6, count 2 and index 1.
    CServerPacket packet(2, Bytes(8170, 0xAB));
    Bytes frame(8192);
    size_t length = 0;
    ASSERT_TRUE(codec.BuildServerFrame(packet, 1, frame, length));
    EXPECT_EQ(length, 34u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 28), FrameBytes(2, 8170, 6, 2, 1, {}));
    // Index 2 is outside a count of 2. Changing the type to 4 makes even fragment 0 unbuildable.
    EXPECT_FALSE(codec.BuildServerFrame(packet, 2, frame, length));
    packet.type = 4;
    EXPECT_FALSE(codec.BuildServerFrame(packet, 0, frame, length));
}

CServerPacket Fragment(uint32_t total, uint32_t count, uint32_t index, Bytes data) {
    CServerPacket f;
    f.AssignFragment(3, total, 0, count, index, data);
    return f;
}

// Reassembly accepts only fragment 0 first, then each next index with the same count, and never
// more data than the total.
TEST(PacketReassembly, JoinsFragmentsInOrderFromTheFirst) {
    CServerPacket packet;
    EXPECT_FALSE(packet.AppendFragment(Fragment(4, 2, 1, {3, 4}))) << "must start at fragment 0";
    ASSERT_TRUE(packet.AppendFragment(Fragment(4, 2, 0, {1, 2})));
    EXPECT_FALSE(packet.IsComplete());
    EXPECT_FALSE(packet.AppendFragment(Fragment(4, 3, 1, {3, 4}))) << "other count";
    EXPECT_FALSE(packet.AppendFragment(Fragment(4, 2, 1, {3, 4, 5}))) << "beyond the total";
    // The refused fragments above left the packet as it was, so the correct fragment 1 still
    // joins.
    ASSERT_TRUE(packet.AppendFragment(Fragment(4, 2, 1, {3, 4})));
    EXPECT_TRUE(packet.IsComplete());
    EXPECT_EQ(packet.data, (Bytes{1, 2, 3, 4}));

    // A count of 1 is satisfied, but 2 of 4 bytes is not complete: IsComplete needs the data to
    // reach the total.
    CServerPacket shortPacket;
    ASSERT_TRUE(shortPacket.AppendFragment(Fragment(4, 1, 0, {1, 2})));
    EXPECT_FALSE(shortPacket.IsComplete()) << "every fragment came but the data is not whole";
}

TEST(PacketReassembly, TakesNoMoreRoomThanItsTotalAndGivesItBack) {
    // Sizes that split unevenly. For example, 100000 gives 13 fragments with 2032 bytes in the
    // last, and 3 × 8164 + 5 gives 4 fragments with 5 bytes in the last.
    for (uint32_t total : {1u << 20, 100000u, 3 * 8164u + 5}) {
        SCOPED_TRACE(total);
        const uint32_t count = total / 8164 + 1;
        CServerPacket packet;
        size_t mostRoom = 0;
        size_t roomBeyondTwiceTheData = 0;
        for (uint32_t index = 0; index < count; ++index) {
            // The fragment length is 8164 except for the last, which takes what remains of the
            // total.
            const size_t length = std::min<size_t>(8164, total - size_t{index} * 8164);
            ASSERT_TRUE(packet.AppendFragment(Fragment(total, count, index, Bytes(length, 1))));
            mostRoom = std::max(mostRoom, packet.data.capacity());
            // Capacity beyond twice the data means room was reserved for bytes that had not
            // arrived yet, for instance the whole declared total at fragment 0.
            if (packet.data.capacity() > 2 * packet.data.size()) {
                ++roomBeyondTwiceTheData;
            }
        }
        ASSERT_TRUE(packet.IsComplete());
        EXPECT_LE(mostRoom, total);
        EXPECT_EQ(roomBeyondTwiceTheData, 0u) << "room for bytes that had not come";
        packet.Clear();
        // Clear must release the storage, not just empty the vector.
        EXPECT_EQ(packet.data.capacity(), 0u);
    }
}

// A connection to a raw peer that records the client's bytes and answers what a test writes.
class WireTest : public ::testing::Test {
protected:
    // A 300 ms request timeout keeps unanswered requests in these tests short.
    void SetUp() override {
        options_ = FastOptions(folder_.Path());
        options_.requestTimeoutMs = 300;
        connection_ = std::make_unique<rvc::CServerConnection>(sink_, options_, log_);
        connection_->SetAddress("127.0.0.1", peer_.Port());
        ASSERT_TRUE(connection_->Connect());
    }

    testsupport::TempFolder folder_;
    rvc::CSessionOptions options_;
    CRawPeer peer_;
    NullSink sink_;
    CLogFile log_;
    // Declared last, so it is destroyed before the sink, log, options and peer it was built with.
    std::unique_ptr<rvc::CServerConnection> connection_;
};

TEST_F(WireTest, KeepAliveIsOne28ByteFrame) {
    // SendKeepAlive blocks until answered or timed out, so it runs on its own thread while the
    // peer collects the frame.
    std::thread waiter([&] { connection_->SendKeepAlive(300); });
    ASSERT_TRUE(peer_.WaitForBytes(28));
    waiter.join();
    // The keep-alive frame is type 1 with count 1, every other field zero and no data.
    const Bytes expected = {'I', 'R', 'V', 'S', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0,   0,   0,   0,   0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(peer_.Received(), expected);
}

TEST_F(WireTest, KeepAliveAnsweredByAnyKeepAliveFrame) {
    std::atomic<bool> answered{false};
    std::thread waiter([&] { answered = connection_->SendKeepAlive(kWaitLimitMs); });
    ASSERT_TRUE(peer_.WaitForBytes(28));
    // The reply is a type-1 frame carrying data, and it still counts as the answer.
    peer_.Write(FrameBytes(1, 3, 3, 1, 0, {9, 9, 9}));
    waiter.join();
    EXPECT_TRUE(answered);
}

TEST_F(WireTest, LoginRequestBytes) {
    connection_->LoadAll(3, "op", "pw", false);  // no answer: times out
    // One type-2 frame, total and length 25 = 4 + 4 + 17. The data is the word 1, the text length
    // 17, then the user, the password and the 3 given to LoadAll, each ending in CRLF, then the
    // final digits.
    const Bytes expected = {
        'I', 'R', 'V',  'S',  2,   0,   0,    0,    25,  0,    0,    0,   25,  0,   0,   0,   0,  0,
        0,   0,   1,    0,    0,   0,   0,    0,    0,   0,    1,    0,   0,   0,   17,  0,   0,  0,
        'o', 'p', '\r', '\n', 'p', 'w', '\r', '\n', '3', '\r', '\n', '2', '6', '2', '1', '5', '0'};
    ASSERT_TRUE(peer_.WaitForBytes(expected.size()));
    EXPECT_EQ(peer_.Received(), expected);
}

// An 8160-byte body plus the 4-byte request code makes 8164 data bytes, exactly one fragment size.
// A second, empty fragment follows, so 8192 + 28 bytes arrive.
TEST_F(WireTest, RequestBodiesOf8160And8159Bytes) {
    const Bytes body8160(8160, 0x5A);
    CByteBuffer body = CByteBuffer::Copy(body8160.data(), body8160.size());
    connection_->SendRequest(135, &body, nullptr, 300);  // no answer: times out
    ASSERT_TRUE(peer_.WaitForBytes(8192 + 28));
    Bytes got = peer_.Received();
    ASSERT_EQ(got.size(), 8192u + 28u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 28), FrameBytes(2, 8164, 8164, 2, 0, {}));
    // The request code leads the data as a little-endian word.
    EXPECT_EQ(Bytes(got.begin() + 28, got.begin() + 32), (Bytes{135, 0, 0, 0}));
    EXPECT_EQ(Bytes(got.begin() + 8192, got.end()), FrameBytes(2, 8164, 0, 2, 1, {}));
}

TEST_F(WireTest, RequestBodyOf8159BytesIsOneFrame) {
    const Bytes body8159(8159, 0x5A);
    CByteBuffer body = CByteBuffer::Copy(body8159.data(), body8159.size());
    std::thread sender([&] { connection_->SendRequest(135, &body, nullptr, 300); });
    // 8159 + 4 = 8163 data bytes, under one fragment size, so a single frame of 28 + 8163 = 8191
    // bytes.
    ASSERT_TRUE(peer_.WaitForBytes(8191));
    sender.join();
    Bytes got = peer_.Received();
    ASSERT_EQ(got.size(), 8191u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 28), FrameBytes(2, 8163, 8163, 1, 0, {}));
    EXPECT_EQ(got.back(), 0x5A);
}

// The answer data: word, error flag, rest.
Bytes Answer(uint32_t flag, const Bytes& rest) {
    return ByteWriter().U32(0x11).U32(flag).Raw(rest).Get();
}

// One type-3 frame whose total and fragment length both equal the data size.
Bytes AnswerFrame(const Bytes& data) {
    return FrameBytes(3, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()), 1,
                      0, data);
}

// The replies fall into groups. A short answer or one with the error flag keeps the socket open. A
// frame that breaks the header rules closes it at once. A packet that can never complete or is not
// an answer is waited out.
TEST_F(WireTest, MalformedFramesAndAnswers) {
    const std::string kTimeout = "SendRequest - Receive timeout";
    const std::string kClosed = "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)";
    const std::string kStruct = "SendRequest - Receive packet isn't ANSWER-packet(struct error)";
    const Bytes ok = Answer(0, {7, 8});
    struct Case {
        const char* what;
        Bytes reply;
        bool succeeds;
        std::string error;
        bool staysOpen;
    } cases[] = {
        {"a good answer", AnswerFrame(ok), true, "", true},
        {"a good answer in two fragments",
         ByteWriter()
             .Raw(FrameBytes(3, 10, 5, 2, 0, Bytes(ok.begin(), ok.begin() + 5)))
             .Raw(FrameBytes(3, 10, 5, 2, 1, Bytes(ok.begin() + 5, ok.end())))
             .Get(),
         true, "", true},
        {"6 data bytes", AnswerFrame({1, 0, 0, 0, 0, 0}), false, kStruct, true},
        {"error flag with an empty text", AnswerFrame(Answer(1, ByteWriter().Str("").Get())), false,
         "<Unknown>", true},
        {"error flag without a text", AnswerFrame(Answer(1, {})), false, "<Unknown>", true},
        {"error text longer than the answer",
         AnswerFrame(Answer(1, ByteWriter().U32(50).Text("abc").Get())), false, "<Unknown>", true},
        {"error text", AnswerFrame(Answer(1, ByteWriter().Str(Cp1251("Нет доступа")).Get())), false,
         "Нет доступа", true},
        {"wrong magic", ByteWriter().Text("XRVS").Raw(Bytes(40, 0)).Get(), false, kClosed, false},
        {"type 5", FrameBytes(5, 2, 2, 1, 0, {1, 2}), false, kClosed, false},
        {"fragment above total", FrameBytes(3, 2, 10, 1, 0, ok), false, kClosed, false},
        {"index outside count", FrameBytes(3, 10, 10, 1, 3, ok), false, kClosed, false},
        {"a packet that starts at fragment 1", FrameBytes(3, 10, 10, 2, 1, ok), false, kTimeout,
         false},
        {"a fragment that skips an index",
         ByteWriter()
             .Raw(FrameBytes(3, 10, 5, 3, 0, Bytes(ok.begin(), ok.begin() + 5)))
             .Raw(FrameBytes(3, 10, 5, 3, 2, Bytes(ok.begin() + 5, ok.end())))
             .Get(),
         false, kTimeout, false},
        {"all fragments but not the total", FrameBytes(3, 20, 10, 1, 0, ok), false, kTimeout,
         false},
        {"an answer sent as type 2", FrameBytes(2, 10, 10, 1, 0, ok), false, kTimeout, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRawPeer peer;
        // Each case gets its own peer and connection, so a socket closed by one case cannot affect
        // the next.
        rvc::CServerConnection connection(sink_, options_, log_);
        connection.SetAddress("127.0.0.1", peer.Port());
        ASSERT_TRUE(connection.Connect());
        CByteBuffer answer;
        bool result = false;
        // A reply that never completes is waited out; any other ends the request.
        const uint32_t timeoutMs = c.error == kTimeout ? 300 : kWaitLimitMs;
        std::thread sender(
            [&] { result = connection.SendRequest(100, nullptr, &answer, timeoutMs); });
        // 32 bytes is the 28-byte header and request code 100 with no body. The reply is written
        // only once the request is pending.
        ASSERT_TRUE(peer.WaitForBytes(32));
        peer.Write(c.reply);
        sender.join();
        EXPECT_EQ(result, c.succeeds);
        EXPECT_EQ(connection.GetLastError(), c.error);
        EXPECT_EQ(connection.IsSocketOpen(), c.staysOpen);
        if (c.succeeds) {
            EXPECT_EQ(Bytes(answer.GetData(), answer.GetData() + answer.GetLength()),
                      (Bytes{7, 8}));
        }
    }
}

TEST_F(WireTest, ALateAnswerIsNeverTakenForTheNextRequest) {
    // Nothing answers within 100 ms, so the request times out and the socket closes.
    EXPECT_FALSE(connection_->SendRequest(100, nullptr, nullptr, 100));
    EXPECT_EQ(connection_->GetLastError(), "SendRequest - Receive timeout");
    EXPECT_FALSE(connection_->IsSocketOpen()) << "a timed-out request closes the connection";
    // The late answer has no open socket to arrive on. The next request fails at sending instead
    // of taking this answer as its own.
    peer_.Write(AnswerFrame(Answer(0, {1})));
    EXPECT_FALSE(connection_->SendRequest(100, nullptr, nullptr, 100));
    EXPECT_EQ(connection_->GetLastError(), "SendRequest - Not send request packet");
}

TEST_F(WireTest, ServerClosingFailsTheWaitingRequestAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    bool result = true;
    // The wait limit is long, so only the peer closing can end this request quickly.
    std::thread sender(
        [&] { result = connection_->SendRequest(100, nullptr, nullptr, kWaitLimitMs); });
    ASSERT_TRUE(peer_.WaitForBytes(32));
    peer_.CloseConnection();
    sender.join();
    EXPECT_FALSE(result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);  // not the time-out
    EXPECT_EQ(connection_->GetLastError(),
              "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)");
}

TEST_F(WireTest, PushesGoToTheSinkAndOtherPacketsAreDropped) {
    // An empty write is retried until it succeeds, so the frames below are written only once the
    // peer holds the connection.
    ASSERT_TRUE(WaitFor([&] { return peer_.Write({}); }));
    // Push data starts with the little-endian push code (0xE8 0x03 is 1000) followed by the body.
    peer_.Write(FrameBytes(2, 6, 6, 1, 0, {0xE8, 0x03, 0, 0, 0xAA, 0xBB}));  // push 1000
    peer_.Write(FrameBytes(2, 3, 3, 1, 0, {1, 2, 3}));                       // too short
    peer_.Write(FrameBytes(0, 4, 4, 1, 0, {1, 0, 0, 0}));                    // type 0
    peer_.Write(FrameBytes(3, 8, 8, 1, 0, Answer(0, {})));       // answer without a request
    peer_.Write(FrameBytes(2, 4, 4, 1, 0, {0xE9, 0x03, 0, 0}));  // push 1001 without a body
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(sink_.lock_);
        return sink_.pushes.size() >= 2;
    }));
    std::lock_guard<std::mutex> lock(sink_.lock_);
    // The frames are handled in order. Once push 1001 is stored, the three dropped frames before
    // it have been handled too, so no late third push can appear.
    ASSERT_EQ(sink_.pushes.size(), 2u);
    EXPECT_EQ(sink_.pushes[0], (std::pair<uint32_t, Bytes>{1000, {0xAA, 0xBB}}));
    EXPECT_EQ(sink_.pushes[1], (std::pair<uint32_t, Bytes>{1001, {}}));
    // Dropped packets do not close the connection.
    EXPECT_TRUE(connection_->IsSocketOpen());
}

// The product's bound: 64 MiB.
TEST_F(WireTest, APacketAboveTheBoundClosesTheConnectionAtItsFirstFragment) {
    const std::string kClosed = "SendRequest - Receive packet isn't ANSWER-packet(type error: 0)";
    // The log is opened so the line written for the oversized packet can be found in
    // connection.log.
    ASSERT_TRUE(log_.Open(folder_.Path() + "/connection.log", false));
    options_.requestTimeoutMs = kWaitLimitMs;
    for (uint32_t total : {0xFFFFFFFFu, kBound + 1}) {
        SCOPED_TRACE(total);
        CRawPeer peer;
        rvc::CServerConnection connection(sink_, options_, log_);
        connection.SetAddress("127.0.0.1", peer.Port());
        ASSERT_TRUE(connection.Connect());
        auto result = std::async(std::launch::async, [&] {
            return connection.SendRequest(100, nullptr, nullptr, kWaitLimitMs);
        });
        ASSERT_TRUE(peer.WaitForBytes(32));
        const auto start = std::chrono::steady_clock::now();
        // Only the first 8192-byte frame is sent; its header declares a total above the bound.
        ASSERT_TRUE(peer.Write(FirstFrameOf(total)));
        EXPECT_FALSE(result.get());
        // Failing well under the wait limit shows the refusal came from the header, not from the
        // request timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit / 2);  // not the time-out
        EXPECT_EQ(connection.GetLastError(), kClosed);
        EXPECT_FALSE(connection.IsSocketOpen());
        // The client leaves with nothing more written to it: no second fragment is waited for.
        EXPECT_TRUE(WaitFor([&] { return !peer.Write({}); }));
        // The line must name both the declared total and the 64 MiB bound.
        EXPECT_NE(folder_.Read("connection.log").find(OversizedPacketLine(total, 64 << 20)),
                  std::string::npos);
    }
}

TEST_F(WireTest, AStreamWithoutFramesClosesTheConnection) {
    ASSERT_TRUE(WaitFor([&] { return peer_.Write({}); }));
    // 100 bytes without a frame magic close the socket, with no request pending.
    peer_.Write(Bytes(100, 'x'));
    EXPECT_TRUE(WaitFor([&] { return !connection_->IsSocketOpen(); }));
}

}  // namespace
