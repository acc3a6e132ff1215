// A hostile peer on 127.0.0.1 floods the NET channel with frames: every frame is logged once with
// its own bytes, and the channel's logs stay within their bound.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogFiles.h"
#include "NetSession.h"
#include "RawTcpServer.h"
#include "ScopedLogFolder.h"
#include "TempFolder.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/PacketLog.h"

namespace {

// An empty frame from the device: magic, length 4, version 16, direction 2.
const std::vector<uint8_t> kEmptyFrame = {'R', 'V', 'R', 'V', 4, 0, 16, 2};

// An answer frame carrying three bytes, sent last so that its log entry marks the flood's end.
std::vector<uint8_t> MarkerFrame() {
    const uint8_t data[] = {0xAB, 0xCD, 0xEF};
    CLanPacket packet;
    packet.Assign(CLanPacket::kAnswerKind, data, sizeof(data));
    std::vector<uint8_t> frame(sizeof(data) + CIrvakLanPacketHelper::kHeaderSize);
    size_t length = 0;
    CIrvakLanPacketHelper().BuildFrame(packet, 0, frame.data(), frame.size(), length);
    return frame;
}

std::string EntryOf(const std::vector<uint8_t>& frame) {
    return DumpForLog(frame.data(), frame.size(), frame.size());
}

class NetFlood : public ::testing::Test {
protected:
    void TearDown() override {
        if (peer_.joinable()) {
            peer_.join();
        }
    }

    // The channel connects to the peer, which sends `frames` empty frames and the marker frame in
    // one go.
    void Flood(size_t frames) {
        std::vector<uint8_t> bytes;
        bytes.reserve(frames * kEmptyFrame.size() + 16);
        for (size_t i = 0; i < frames; ++i) {
            bytes.insert(bytes.end(), kEmptyFrame.begin(), kEmptyFrame.end());
        }
        const std::vector<uint8_t> marker = MarkerFrame();
        bytes.insert(bytes.end(), marker.begin(), marker.end());
        peer_ = std::thread([this, bytes = std::move(bytes)] {
            server_.Accept();
            server_.Send(bytes);
        });
        ASSERT_TRUE(session_->channel.Open(1234));
    }

    // Waits until the stream log (or its copy set aside) holds the marker frame's entry.
    bool WaitForMarker() {
        const std::string marker = "Data RECEIVE:\r\n" + EntryOf(MarkerFrame()) + "\r\n";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const char* name : {"stream_.log", "stream_.log.1"}) {
                if (folder_.Exists(name) && folder_.Read(name).find(marker) != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    testsupport::TempFolder folder_;
    ScopedLogFolder logFolder_{folder_.Path()};
    CRawServer server_;
    std::unique_ptr<NetSession> session_ = std::make_unique<NetSession>(server_.Port(), 1234, 0);
    std::thread peer_;
};

TEST_F(NetFlood, EachFrameIsLoggedOnceWithItsOwnBytes) {
    constexpr size_t kFrames = 1000;
    Flood(kFrames);
    ASSERT_TRUE(WaitForMarker());
    const std::vector<std::string> entries =
        testsupport::EntriesTitled(folder_.Read("stream_.log"), "Data RECEIVE:");
    ASSERT_EQ(entries.size(), kFrames + 1);
    const std::string empty = EntryOf(kEmptyFrame);
    for (size_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(entries[i], empty) << "frame " << i;
    }
    EXPECT_EQ(entries.back(), EntryOf(MarkerFrame()));
}

// The channel's own log and the stream log are set aside at the bound, again and again while
// the flood lasts.
TEST_F(NetFlood, TheChannelsLogsStayWithinTheirBound) {
    constexpr size_t kBound = 128 * 1024;
    ScopedLogSizeLimit limit(kBound);
    Flood(20000);
    ASSERT_TRUE(WaitForMarker());
    session_.reset();  // every line still queued is written
    for (const char* name : {"stream_.log", "eth_port.log"}) {
        EXPECT_EQ(testsupport::SetAsideLogProblem(folder_.File(name), kBound), "") << name;
    }
    EXPECT_NE(folder_.Read("eth_port.log").find("[READ ] - OK. ["), std::string::npos);
}

}  // namespace
