#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "WaitLimit.h"
#include "channels/DescriptorReader.h"

namespace {

// A pipe read by a held reader on the test's thread.
class DescriptorReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
    void TearDown() override {
        reader_.reset();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void StartReader(size_t readSize) {
        reader_ = std::make_unique<CDescriptorReader>(
            fds_[0], readSize, 10,
            [this](const uint8_t* data, size_t length, CDescriptorReader::Clock::time_point) {
                received_.insert(received_.end(), data, data + length);
            },
            [](int) { return false; });
        reader_->Start();
        reader_->Hold();
    }
    void Send(std::vector<uint8_t> bytes) {
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int fds_[2] = {-1, -1};
    std::unique_ptr<CDescriptorReader> reader_;
    std::vector<uint8_t> received_;  // the test's thread only: the reader is held
};

TEST_F(DescriptorReaderTest, AReadThatFillsItsBufferMayLeaveBytesBehind) {
    StartReader(2);
    Send({1, 2, 3});
    const auto before = CDescriptorReader::Clock::now();
    ASSERT_TRUE(reader_->ReadNow(testsupport::kWaitLimitMs));
    EXPECT_EQ(received_, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(reader_->InputEmptiedAt()) << "two bytes asked, two got: more may wait";
    ASSERT_TRUE(reader_->ReadNow(testsupport::kWaitLimitMs));
    EXPECT_EQ(received_, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(reader_->InputEmptiedAt());
    EXPECT_GE(*reader_->InputEmptiedAt(), before);
    EXPECT_FALSE(reader_->ReadNow(0)) << "nothing left";
    EXPECT_FALSE(reader_->InputEmptiedAt()) << "only a read tells";
}

TEST_F(DescriptorReaderTest, TheThreadsOwnReadsTellNothing) {
    StartReader(16);
    Send({1});
    ASSERT_TRUE(reader_->ReadNow(testsupport::kWaitLimitMs));
    ASSERT_TRUE(reader_->InputEmptiedAt());
    reader_->Release();
    Send({2});
    // The thread takes the byte; the caller's last read no longer describes the input.
    EXPECT_TRUE(testsupport::WaitUntil([this] { return !reader_->InputEmptiedAt(); }));
    reader_->Stop();
    EXPECT_EQ(received_, (std::vector<uint8_t>{1, 2}));
}

// Memory that runs out while the bytes of a read are handed on loses those bytes; the owner is
// told as of a failed read (ENOMEM) and decides, as for any failed read, whether reading goes on
// (a serial port) or ends (a USB device taken as gone), instead of the thread ending unseen.
TEST_F(DescriptorReaderTest, BytesThatMemoryRunsOutForAreAFailedRead) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "the owner reads on" : "the owner stops reading");
        std::mutex lock;
        std::condition_variable changed;
        std::vector<uint8_t> received;
        std::vector<int> errors;
        bool failNext = true;
        auto reader = std::make_unique<CDescriptorReader>(
            fds_[0], 16, 1,
            [&](const uint8_t* data, size_t length, CDescriptorReader::Clock::time_point) {
                std::lock_guard<std::mutex> guard(lock);
                if (std::exchange(failNext, false)) {
                    throw std::bad_alloc();
                }
                received.insert(received.end(), data, data + length);
                changed.notify_all();
            },
            [&](int error) {
                std::lock_guard<std::mutex> guard(lock);
                errors.push_back(error);
                changed.notify_all();
                return goOn;
            });
        reader->Start();
        Send({1, 2});
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(
            changed.wait_for(guard, testsupport::kWaitLimit, [&] { return !errors.empty(); }));
        EXPECT_EQ(errors, std::vector<int>{ENOMEM});
        guard.unlock();
        if (goOn) {
            Send({3});
            guard.lock();
            EXPECT_TRUE(changed.wait_for(guard, testsupport::kWaitLimit,
                                         [&] { return !received.empty(); }));
            EXPECT_EQ(received, std::vector<uint8_t>{3}) << "the lost bytes do not come back";
            guard.unlock();
        }
        reader->Hold();  // returns: the thread parked, or ended as its owner asked
        reader->Stop();
        reader.reset();
    }
}

}  // namespace
