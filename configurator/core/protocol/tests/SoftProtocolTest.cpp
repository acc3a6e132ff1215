#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "FakeLowerDevice.h"
#include "WaitLimit.h"
#include "base/Event.h"
#include "protocol/SoftProtocol.h"

namespace {

// Each write is answered with the next scripted reply (nothing once the script ends).
struct SoftCase {
    const char* name;
    std::vector<std::vector<uint8_t>> replies;
    int expected;
    size_t writes;
};

class SoftProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        protocol_ = std::make_shared<CIrvakSoftProtocol>();
        ASSERT_TRUE(protocol_->Attach(&lower_));
    }

    CFakeLowerDevice lower_;
    std::shared_ptr<CIrvakSoftProtocol> protocol_;
};

TEST_F(SoftProtocolTest, Answers) {
    const SoftCase cases[] = {
        {"ACK", {{0x06}}, 0, 1},
        {"zero byte", {{0x00}}, 0, 1},
        {"0x17 then a code", {{0x17, 0x05}}, 5, 1},
        {"code in a second read", {{0x17}, {}}, -1, 1},
        {"ready character", {{0x43}}, -3, 1},
        {"NAK three times", {{0x15}, {0x15}, {0x15}}, -2, 3},
        {"NAK then ACK", {{0x15}, {0x06}}, 0, 2},
        {"silence", {}, -1, 1},
    };
    for (const SoftCase& c : cases) {
        auto lower = std::make_unique<CFakeLowerDevice>();
        auto protocol = std::make_shared<CIrvakSoftProtocol>();
        ASSERT_TRUE(protocol->Attach(lower.get()));
        auto script = std::make_shared<std::vector<std::vector<uint8_t>>>(c.replies);
        auto next = std::make_shared<size_t>(0);
        lower->SetResponder([script, next](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
            if (*next < script->size() && !(*script)[*next].empty()) {
                d.Receive((*script)[*next]);
            }
            ++*next;
        });
        const uint8_t block[] = {0x01, 0x01, 0xFE};
        EXPECT_EQ(protocol->Exchange(block, sizeof(block), 20), c.expected) << c.name;
        EXPECT_EQ(lower->GetWrites().size(), c.writes) << c.name;
    }
}

TEST_F(SoftProtocolTest, CodeByteArrivingLaterCompletesTheAnswer) {
    // The code byte follows only once the block went out and 0x17 came back.
    SockTools::Win32::CManualResetEvent written(false);
    lower_.SetResponder([&written](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
        d.Receive({0x17});
        written.Set();
    });
    std::thread later([this, &written] {
        written.Wait(SockTools::Win32::kInfinite);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lower_.Receive({0x02});
    });
    const uint8_t block[] = {0x04};
    EXPECT_EQ(protocol_->Exchange(block, 1, testsupport::kWaitLimitMs), 2);
    later.join();
}

// A ready character sent just before the block arrived is followed by the answer to the block;
// a second ready character means that the receiver started over.
TEST_F(SoftProtocolTest, OneReadyCharacterBeforeTheAnswer) {
    struct Case {
        uint8_t later;
        int expected;
    };
    for (const Case c : {Case{0x06, 0}, Case{0x43, -3}}) {
        SockTools::Win32::CManualResetEvent written(false);
        lower_.SetResponder([&written](CFakeLowerDevice& d, const std::vector<uint8_t>&) {
            d.Receive({0x43});
            written.Set();
        });
        std::thread later([this, &written, c] {
            written.Wait(SockTools::Win32::kInfinite);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            lower_.Receive({c.later});
        });
        const uint8_t block[] = {0x01, 0x01, 0xFE};
        EXPECT_EQ(protocol_->Exchange(block, sizeof(block), testsupport::kWaitLimitMs), c.expected)
            << int{c.later};
        later.join();
    }
    EXPECT_EQ(lower_.GetWrites().size(), 2u) << "one write per exchange";
}

TEST_F(SoftProtocolTest, LengthZeroOnlyWaits) {
    const uint8_t none[] = {0};
    // A boot loader repeats its ready character until something happens, so one of them
    // arrives after the wait began.
    std::atomic<bool> done{false};
    std::thread later([this, &done] {
        for (int i = 0; i < testsupport::kWaitLimitMs / 5 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lower_.Receive({0x43});
        }
    });
    EXPECT_EQ(protocol_->Exchange(none, 0, testsupport::kWaitLimitMs), -3);
    done = true;
    later.join();
    EXPECT_TRUE(lower_.GetWrites().empty());
    EXPECT_EQ(protocol_->GetAnswerByte(0), 0x43);
}

// A line read by the waiting worker itself: what the far end sends stays "in the line" until the
// worker reads it; there is no reader thread at all.
class CWorkerReadLine : public CLowerDevice {
public:
    CWorkerReadLine() : CLowerDevice("LINE") {}
    ~CWorkerReadLine() override { UnbindProtocol(); }

    bool Write(const void*, size_t) override {
        std::lock_guard lock(lock_);
        if (next_ < replies_.size()) {
            arrived_.insert(arrived_.end(), replies_[next_].begin(), replies_[next_].end());
        }
        ++next_;
        ++writes_;
        changed_.notify_all();
        return true;
    }
    bool ReadOnCaller(uint32_t milliseconds) override {
        std::vector<uint8_t> bytes;
        {
            std::unique_lock lock(lock_);
            looks_ += milliseconds == 0 ? 1 : 0;
            changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return !arrived_.empty(); });
            // One read takes at most readSize_ bytes; it empties the line when it takes all.
            const size_t taken = std::min(arrived_.size(), readSize_);
            bytes.assign(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(taken));
            arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(taken));
            emptiedAt_.reset();
            if (!bytes.empty()) {
                readers_.push_back(std::this_thread::get_id());
                if (arrived_.empty()) {
                    emptiedAt_ = std::chrono::steady_clock::now();
                }
            }
        }
        if (!bytes.empty()) {
            DeliverToProtocol(bytes.data(), bytes.size());
        }
        return true;
    }

    std::optional<std::chrono::steady_clock::time_point> InputEmptiedAt() const override {
        std::lock_guard lock(lock_);
        if (emptiedAt_ && emptiedLater_) {
            return *emptiedAt_ + testsupport::kWaitLimit;
        }
        return emptiedAt_;
    }
    // The line tells that it emptied a while after it did, so that the next block counts as
    // sent at once after the answer however long a loaded machine holds the test in between.
    void TellEmptiedLater() {
        std::lock_guard lock(lock_);
        emptiedLater_ = true;
    }

    // Bytes the far end sends now, and the replies to the next writes.
    void Arrive(std::vector<uint8_t> bytes) {
        std::lock_guard lock(lock_);
        arrived_.insert(arrived_.end(), bytes.begin(), bytes.end());
        changed_.notify_all();
    }
    void Script(std::vector<std::vector<uint8_t>> replies) {
        std::lock_guard lock(lock_);
        replies_ = std::move(replies);
    }
    std::vector<std::thread::id> Readers() const {
        std::lock_guard lock(lock_);
        return readers_;
    }
    int Writes() const {
        std::lock_guard lock(lock_);
        return writes_;
    }
    // Looks at the line without waiting (ReadOnCaller(0)): each costs a system call on a real one.
    int Looks() const {
        std::lock_guard lock(lock_);
        return looks_;
    }
    void SetReadSize(size_t size) {
        std::lock_guard lock(lock_);
        readSize_ = size;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<uint8_t> arrived_;
    std::vector<std::vector<uint8_t>> replies_;
    size_t next_ = 0;
    int writes_ = 0;
    int looks_ = 0;
    size_t readSize_ = 256;
    std::optional<std::chrono::steady_clock::time_point> emptiedAt_;
    bool emptiedLater_ = false;
    std::vector<std::thread::id> readers_;
};

TEST(SoftProtocolReadByTheWorker, TheAnswerIsReadOnTheWaitingThread) {
    CWorkerReadLine line;
    auto protocol = std::make_shared<CIrvakSoftProtocol>();
    ASSERT_TRUE(protocol->Attach(&line));
    line.Script({{0x15}, {0x17, 0x03}});
    const uint8_t block[] = {0x01, 0x01, 0xFE};
    EXPECT_EQ(protocol->Exchange(block, sizeof block, testsupport::kWaitLimitMs), 3);
    EXPECT_EQ(line.Writes(), 2);
    ASSERT_FALSE(line.Readers().empty());
    for (std::thread::id reader : line.Readers()) {
        EXPECT_EQ(reader, std::this_thread::get_id());
    }
}

TEST(SoftProtocolReadByTheWorker, WhatArrivedBeforeTheBlockIsNoAnswerToIt) {
    // A late acknowledgement of an earlier block is still in the line when the next block goes
    // out; as with a reader thread, it is dropped, and the refusals of this block count.
    CWorkerReadLine line;
    auto protocol = std::make_shared<CIrvakSoftProtocol>();
    ASSERT_TRUE(protocol->Attach(&line));
    line.Arrive({0x06});
    line.Script({{0x15}, {0x15}, {0x15}});
    const uint8_t block[] = {0x01, 0x01, 0xFE};
    EXPECT_EQ(protocol->Exchange(block, sizeof block, testsupport::kWaitLimitMs), -2);
}

// After an acknowledged block whose acknowledgement left the line empty, the next block goes
// out at once: the receiver sends nothing unasked that soon. Anything else looks at the line
// first and drops what is there.
TEST(SoftProtocolReadByTheWorker, TheLineIsLookedAtBeforeABlockOnlyWhenSomethingMayWait) {
    const uint8_t block[] = {0x01, 0x01, 0xFE};
    struct Case {
        const char* what;
        size_t readSize;                          // of the line's reads
        std::vector<uint8_t> firstAnswer;         // to the first block
        std::chrono::milliseconds pause;          // before the second block
        std::vector<uint8_t> arrivingInThePause;  // stale bytes
        int secondResult;
        int looksBeforeSecond;
    };
    const Case cases[] = {
        {"acknowledged, line empty, at once", 256, {0x06}, {}, {}, 0, 0},
        {"the acknowledgement's read left a second one behind", 1, {0x06, 0x06}, {}, {}, -2, 1},
        {"longer than the quiet time after it",
         256,
         {0x06},
         CIrvakSoftProtocol::kQuietAfterAnswer + std::chrono::milliseconds(20),
         {0x06},
         -2,
         1},
        {"the first block was refused", 256, {0x17, 0x05}, {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        CWorkerReadLine line;
        auto protocol = std::make_shared<CIrvakSoftProtocol>();
        ASSERT_TRUE(protocol->Attach(&line));
        line.SetReadSize(c.readSize);
        if (c.pause == std::chrono::milliseconds(0)) {
            line.TellEmptiedLater();
        }
        const bool refusedFirst = c.firstAnswer[0] == 0x17;
        const std::vector<uint8_t> secondAnswer =
            c.secondResult == 0 ? std::vector<uint8_t>{0x06} : std::vector<uint8_t>{0x15};
        line.Script({c.firstAnswer, secondAnswer, secondAnswer, secondAnswer});
        EXPECT_EQ(protocol->Exchange(block, sizeof block, testsupport::kWaitLimitMs),
                  refusedFirst ? 5 : 0)
            << c.what;
        std::this_thread::sleep_for(c.pause);
        line.Arrive(c.arrivingInThePause);
        const int looks = line.Looks();
        EXPECT_EQ(protocol->Exchange(block, sizeof block, testsupport::kWaitLimitMs),
                  c.secondResult)
            << c.what;
        EXPECT_EQ(line.Looks() - looks, c.looksBeforeSecond + (c.secondResult == 0 ? 0 : 2))
            << c.what << ": each refused try looks again";
    }
}

TEST(SoftProtocolReadByTheWorker, AWakeUpEndsTheWaitSoon) {
    CWorkerReadLine line;
    auto protocol = std::make_shared<CIrvakSoftProtocol>();
    ASSERT_TRUE(protocol->Attach(&line));
    std::thread cancel([&protocol] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        protocol->SignalAnswer();
    });
    const auto start = std::chrono::steady_clock::now();
    const uint8_t block[] = {0x01};
    EXPECT_EQ(protocol->Exchange(block, 1, 4 * testsupport::kWaitLimitMs), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::kWaitLimit);  // not its wait
    cancel.join();
}

// A job cancelled just before its block: the exchange ends at once, the block unsent, however
// long its answer wait would be.
TEST_F(SoftProtocolTest, AWakeUpBeforeTheBlockEndsTheExchangeUnsent) {
    protocol_->SignalAnswer();
    const uint8_t block[] = {0x01, 0x01, 0xFE};
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        EXPECT_EQ(protocol_->Exchange(block, sizeof(block), 60000), -1);
        ended = true;
    });
    for (int i = 0; i < 3000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the exchange waits for an answer";
    worker.join();
    EXPECT_TRUE(lower_.GetWrites().empty());
}

TEST_F(SoftProtocolTest, FailuresWithoutDataOrDevice) {
    EXPECT_EQ(protocol_->Exchange(nullptr, 1, 10), -1);
    lower_.SetFailWrites(true);
    const uint8_t block[] = {1};
    EXPECT_EQ(protocol_->Exchange(block, 1, 10), -1);
    auto unbound = std::make_shared<CIrvakSoftProtocol>();
    EXPECT_EQ(unbound->Exchange(block, 1, 10), -1);
    EXPECT_FALSE(unbound->Attach(nullptr));
}

}  // namespace
