/*
 * Drives a CIrvakStreamProtocol attached to a fake lower device, and checks five things: how it
 * cuts the received byte stream into frames, queues answers, logs each frame, and runs requests
 * with timeouts, retries and wake-ups. Each fixture test gets a fresh protocol that logs into a
 * temporary folder. A responder set on the fake device runs on each write and feeds bytes back
 * through Receive. Take sends the fixed three-byte request and returns the answer's data. The last
 * two tests check how a protocol and its lower device hold and forget each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "FakeLowerDevice.h"
#include "LogFiles.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "WaitLimit.h"
#include "protocol/Allocator.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/StreamProtocol.h"

namespace {

// An answer frame (direction 2) carrying the data bytes, built with the frame helper (whose golden
// bytes are checked apart).
std::vector<uint8_t> AnswerFrame(std::vector<uint8_t> data, int kind = CLanPacket::kAnswerKind) {
    CLanPacket packet;
    packet.Assign(kind, data.data(), static_cast<long>(data.size()));
    // The buffer is the data plus 8 header bytes, e.g. 10 bytes for {1, 1}.
    std::vector<uint8_t> frame(data.size() + 8);
    size_t length = 0;
    CIrvakLanPacketHelper().BuildFrame(packet, 0, frame.data(), frame.size(), length);
    return frame;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StreamProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        protocol_ = std::make_shared<CIrvakStreamProtocol>();
        ASSERT_TRUE(protocol_->Attach(&lower_));
        request_.Assign(CLanPacket::kRequestKind, requestData_.data(), 3);
    }
    // Empty when Request fails, as when no answer came in any try; an answer with no data also
    // gives empty.
    std::vector<uint8_t> Take(uint32_t timeoutMs = testsupport::kWaitLimitMs, int tries = 1) {
        CLanPacket answer;
        if (!protocol_->Request(request_, answer, timeoutMs, tries)) {
            return {};
        }
        return {answer.GetData(), answer.GetData() + answer.GetDataLength()};
    }

    // Declared before logFolder_, whose initializer reads its path; members are built in
    // declaration order.
    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    CFakeLowerDevice lower_;
    std::shared_ptr<CIrvakStreamProtocol> protocol_;
    std::vector<uint8_t> requestData_ = {0xA1, 0xA2, 0xA3};
    CLanPacket request_;
};

TEST_F(StreamProtocolTest, TwoFramesInOneReadAreBothQueuedAndTheFirstIsTaken) {
    lower_.SetResponder([](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        // Both frames come in one Receive call, so the protocol has to split them and queue each.
        d.Receive(Concat(AnswerFrame({1, 1}), AnswerFrame({2, 2})));
    });
    EXPECT_EQ(Take(), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(protocol_->GetQueuedCount(), 1u);
    // The next request drops what is left from the earlier one before it sends.
    lower_.SetResponder([](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        d.Receive(AnswerFrame({3, 3}));
    });
    // {3, 3}, not the leftover {2, 2}.
    EXPECT_EQ(Take(), (std::vector<uint8_t>{3, 3}));
}

TEST_F(StreamProtocolTest, FrameSplitAcrossReadsIsCompleted) {
    std::vector<uint8_t> frame = AnswerFrame({9, 8, 7, 6, 5});
    lower_.SetResponder([frame](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        // Pieces of 3, 6 and the remaining 4 bytes of the 13-byte frame, so neither the header nor
        // the data comes whole in one read.
        d.Receive(std::vector<uint8_t>(frame.begin(), frame.begin() + 3));
        d.Receive(std::vector<uint8_t>(frame.begin() + 3, frame.begin() + 9));
        d.Receive(std::vector<uint8_t>(frame.begin() + 9, frame.end()));
    });
    EXPECT_EQ(Take(), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
    EXPECT_EQ(protocol_->GetBufferedCount(), 0u);
}

TEST_F(StreamProtocolTest, LengthThreeBlocksUntilReset) {
    // An 8-byte header whose length field is 3, below the 4 that a header-only frame carries (see
    // the logging test). What follows stays buffered, even whole frames, until Reset drops it.
    const std::vector<uint8_t> garbage = {'R', 'V', 'R', 'V', 3, 0, 16, 2};
    EXPECT_TRUE(lower_.Receive(Concat(garbage, AnswerFrame({4}))));
    EXPECT_EQ(protocol_->GetQueuedCount(), 0u);
    EXPECT_TRUE(lower_.Receive(AnswerFrame({5})));
    EXPECT_EQ(protocol_->GetQueuedCount(), 0u);
    protocol_->Reset();
    EXPECT_EQ(protocol_->GetBufferedCount(), 0u);
    EXPECT_TRUE(lower_.Receive(AnswerFrame({6})));
    EXPECT_EQ(protocol_->GetQueuedCount(), 1u);
}

TEST_F(StreamProtocolTest, OverflowEmptiesTheBuffer) {
    std::vector<uint8_t> block(65536, 0x55);  // no magic: all of it stays buffered
    EXPECT_TRUE(lower_.Receive(block));
    EXPECT_EQ(protocol_->GetBufferedCount(), 65536u);
    // One byte beyond 65536 makes Receive fail and drop everything buffered; the next frame is
    // parsed from an empty buffer.
    EXPECT_FALSE(lower_.Receive({0x55}));
    EXPECT_EQ(protocol_->GetBufferedCount(), 0u);
    EXPECT_TRUE(lower_.Receive(AnswerFrame({7})));
    EXPECT_EQ(protocol_->GetQueuedCount(), 1u);
}

std::vector<std::string> ReceiveEntries(const std::string& text) {
    return testsupport::EntriesTitled(text, "Data RECEIVE:");
}

TEST_F(StreamProtocolTest, EachFrameIsLoggedOnceWithItsOwnBytes) {
    // A header-only frame with length field 4 and no data.
    const std::vector<uint8_t> empty = {'R', 'V', 'R', 'V', 4, 0, 16, 2};
    std::vector<uint8_t> frames;
    for (int i = 0; i < 3; ++i) {
        frames = Concat(frames, empty);
    }
    frames = Concat(frames, AnswerFrame({0x11, 0x22}));
    ASSERT_TRUE(lower_.Receive(frames));
    const std::vector<std::string> entries = ReceiveEntries(folder_.Read("stream_.log"));
    ASSERT_EQ(entries.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // 36 characters: 23 of hex, a gap of two spaces and a dash, 8 text characters with dots
        // for the unprintable bytes, and a newline.
        EXPECT_EQ(entries[i], "52 56 52 56 04 00 10 02  - RVRV....\n") << i;
    }
    EXPECT_EQ(entries[3].substr(0, 24), "52 56 52 56 06 00 10 02 ");
    EXPECT_EQ(std::count(entries[3].begin(), entries[3].end(), '\n'), 2) << "rows of 8 and 2 bytes";
    // The 10-byte frame logs as a full 8-byte row of 36 characters and a row of its last 2 bytes,
    // 30 characters long.
    EXPECT_EQ(entries[3].size(), 36u + 30u);
}

TEST_F(StreamProtocolTest, AnswersBeyondTheQueueBoundAreDroppedWithOneLine) {
    std::vector<uint8_t> frames;
    // Sent twice, these frames give 2 * (kMaxQueuedAnswers + 10) frames; only the first
    // kMaxQueuedAnswers are queued, yet every frame is logged.
    for (size_t i = 0; i < CIrvakStreamProtocol::kMaxQueuedAnswers + 10; ++i) {
        frames = Concat(frames, AnswerFrame({static_cast<uint8_t>(i)}));
    }
    ASSERT_TRUE(lower_.Receive(frames));
    ASSERT_TRUE(lower_.Receive(frames));
    EXPECT_EQ(protocol_->GetQueuedCount(), CIrvakStreamProtocol::kMaxQueuedAnswers);
    const std::string log = folder_.Read("stream_.log");
    EXPECT_EQ(ReceiveEntries(log).size(), 2 * (CIrvakStreamProtocol::kMaxQueuedAnswers + 10));
    const std::string full = "Answer queue full (64 answers): later answers dropped\r\n";
    ASSERT_NE(log.find(full), std::string::npos);
    EXPECT_EQ(log.find(full, log.find(full) + 1), std::string::npos) << "once while it stays full";

    // A request empties the queue; then it takes answers again.
    EXPECT_EQ(Take(10, 1), std::vector<uint8_t>{}) << "the request empties the queue first";
    EXPECT_TRUE(lower_.Receive(AnswerFrame({0x42})));
    EXPECT_EQ(protocol_->GetQueuedCount(), 1u);
}

TEST_F(StreamProtocolTest, EchoOfTheRequestIsNoAnswer) {
    lower_.SetResponder([](CFakeLowerDevice& d, const std::vector<uint8_t>& written) {
        d.Receive(written);  // our own frame, direction 1
        d.Receive(AnswerFrame({0x42}));
    });
    EXPECT_EQ(Take(), (std::vector<uint8_t>{0x42}));
    // The echo was not queued, so nothing is left once the answer is taken.
    EXPECT_EQ(protocol_->GetQueuedCount(), 0u);
}

TEST_F(StreamProtocolTest, SilentDeviceCostsEveryTry) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Take(10, 5).empty());
    EXPECT_EQ(lower_.GetWrites().size(), 5u);
    // Five tries of 10 ms each, none answered, take at least 50 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Every try sends the same frame.
    auto writes = lower_.GetWrites();
    EXPECT_EQ(writes.front(), writes.back());
}

TEST_F(StreamProtocolTest, LateAnswerOfAnEarlierRequestIsDropped) {
    EXPECT_TRUE(Take(5, 1).empty());
    EXPECT_TRUE(lower_.Receive(AnswerFrame({0x01})));  // arrives after the wait ended
    lower_.SetResponder(
        [](CFakeLowerDevice& d, const std::vector<uint8_t>&) { d.Receive(AnswerFrame({0x02})); });
    // The late {0x01} was dropped when this request began.
    EXPECT_EQ(Take(), (std::vector<uint8_t>{0x02}));
}

TEST_F(StreamProtocolTest, AnswerOnASecondTry) {
    int writes = 0;
    lower_.SetResponder([&writes](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        // Only the second write is answered; writes staying at 2 shows that nothing was sent after
        // the answer.
        if (++writes == 2) {
            d.Receive(AnswerFrame({0x0B}));
        }
    });
    EXPECT_EQ(Take(10, 5), (std::vector<uint8_t>{0x0B}));
    EXPECT_EQ(writes, 2);
}

TEST_F(StreamProtocolTest, OversizedPacketIsRefusedBeforeAnyWrite) {
    // 8185 data bytes plus the 8-byte header make 8193; Request refuses the packet before any of
    // its 5 tries writes.
    std::vector<uint8_t> big(8185, 0x11);
    CLanPacket packet;
    packet.Assign(CLanPacket::kRequestKind, big.data(), static_cast<long>(big.size()));
    CLanPacket answer;
    EXPECT_FALSE(protocol_->Request(packet, answer, 10, 5));
    EXPECT_TRUE(lower_.GetWrites().empty());
    big.resize(8184);
    packet.Assign(CLanPacket::kRequestKind, big.data(), static_cast<long>(big.size()));
    EXPECT_TRUE(protocol_->SendPacket(packet));
    ASSERT_EQ(lower_.GetWrites().size(), 1u);
    // 8184 + 8 = 8192 bytes go out in one write.
    EXPECT_EQ(lower_.GetWrites()[0].size(), 8192u);
}

TEST_F(StreamProtocolTest, FailedWriteEndsTheRequestAtOnce) {
    lower_.SetFailWrites(true);
    EXPECT_TRUE(Take(testsupport::kWaitLimitMs, 5).empty());
    // The failed write ends the request without the remaining four tries.
    EXPECT_EQ(lower_.GetWrites().size(), 1u);
}

TEST_F(StreamProtocolTest, CancelWakesTheWait) {
    // Signals from another thread 20 ms in, while the request waits.
    std::thread cancel([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int i = 0; i < 5; ++i) {
            protocol_->SignalAnswer();
        }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Take(4 * testsupport::kWaitLimitMs, 5).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit);  // not its wait
    cancel.join();
}

TEST_F(StreamProtocolTest, CancelBetweenTriesIsNotLost) {
    // The cancel arrives while the request writes, before it waits: the event is cleared at
    // every send, yet the request still ends at once.
    lower_.SetResponder(
        [this](CFakeLowerDevice&, const std::vector<uint8_t>&) { protocol_->SignalAnswer(); });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Take(4 * testsupport::kWaitLimitMs, 5).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit);  // not its wait
    // The request ends after at most two sends, not five.
    EXPECT_LE(lower_.GetWrites().size(), 2u);
    // Once taken, the wake-up does not end the next request.
    lower_.SetResponder(
        [](CFakeLowerDevice& d, const std::vector<uint8_t>&) { d.Receive(AnswerFrame({0x44})); });
    EXPECT_EQ(Take(), (std::vector<uint8_t>{0x44}));
}

TEST_F(StreamProtocolTest, ReaderThreadDeliversWhileTheWorkerWaits) {
    std::thread reader;
    lower_.SetResponder([&reader](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        // The answer comes from a thread of its own after the write has returned, while the
        // request waits.
        reader = std::thread([&d] { d.Receive(AnswerFrame({0x33})); });
    });
    EXPECT_EQ(Take(), (std::vector<uint8_t>{0x33}));
    reader.join();
}

TEST(ProtocolBinding, NewProtocolReleasesThePreviousOne) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    TAllocator<CIrvakStreamProtocol> allocator;
    CFakeLowerDevice lower;
    std::weak_ptr<CIrvakStreamProtocol> first;
    {
        auto protocol = allocator.Create();
        first = protocol;
        ASSERT_TRUE(protocol->Attach(&lower));
    }
    EXPECT_EQ(allocator.GetLiveCount(), 1u);  // the lower device holds it
    auto second = allocator.Create();
    // Attaching the second protocol releases the lower device's hold on the first, which was the
    // first protocol's only owner left.
    ASSERT_TRUE(second->Attach(&lower));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(allocator.GetLiveCount(), 1u);
    EXPECT_EQ(lower.GetProtocol(), second);
    EXPECT_EQ(second->GetLowerDevice(), &lower);
}

TEST(ProtocolBinding, DestroyedLowerDeviceIsForgotten) {
    testsupport::TempFolder folder;
    ScopedLogFolder logFolder(folder.Path());
    auto protocol = std::make_shared<CIrvakStreamProtocol>();
    {
        CFakeLowerDevice lower;
        ASSERT_TRUE(protocol->Attach(&lower));
    }
    // Destroying the fake device detached it, so the protocol has no lower device and Write fails.
    EXPECT_EQ(protocol->GetLowerDevice(), nullptr);
    const uint8_t byte = 1;
    EXPECT_FALSE(protocol->Write(&byte, 1));
}

}  // namespace
