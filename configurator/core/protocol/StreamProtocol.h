#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "base/DeferredLog.h"
#include "base/LogFile.h"
#include "link/Protocol.h"
#include "protocol/LanPacket.h"
#include "protocol/LanPacketHelper.h"

// The protocol of the byte-stream channels: wraps each request in a stream frame, writes it
// through the lower device, reassembles frames from the bytes the reader thread delivers,
// queues the answers and wakes the waiting worker; resends when no answer comes.
class CIrvakStreamProtocol : public CProtocol {
public:
    static constexpr size_t kReceiveBufferSize = 65536;
    static constexpr size_t kFrameBufferSize = 8192;
    static constexpr const char* kLogName = "stream_.log";
    // The most answers queued for the worker: a request has one answer, and the queue is emptied
    // before every send, so a few are real use. Frames beyond it are logged and dropped, with one
    // line each time the queue fills.
    static constexpr size_t kMaxQueuedAnswers = 64;

    CIrvakStreamProtocol();

    // Up to `tries` sends, each followed by a wait of `timeoutMs` for an answer. Before every
    // send, answers and partial frames left from an earlier try or request are dropped. With
    // `hideData` the frames' data is left out of the logs.
    bool Request(const CLanPacket& request, CLanPacket& answer, uint32_t timeoutMs, int tries,
                 bool hideData = false);
    // The same for a frame's data in two pieces (FrameData): the frame is built once, straight
    // from the pieces, and sent as often as needed.
    bool Request(const FrameData& request, CLanPacket& answer, uint32_t timeoutMs, int tries,
                 bool hideData = false);
    // Builds the packet's frame and writes it; a packet whose data does not fit one frame is
    // refused before anything is written.
    bool SendPacket(const CLanPacket& packet, bool hideData = false);

    // Drops every queued answer, empties the reassembly buffer and clears the answer event.
    void Reset() override;
    // Takes received bytes and queues the answers they complete. Memory that runs out for a
    // frame empties the reassembly buffer and throws std::bad_alloc to the channel's reader.
    bool OnData(const uint8_t* data, size_t length) override;

    // Number of answers queued (tests).
    size_t GetQueuedCount() const;
    size_t GetBufferedCount() const;

private:
    // Sends the frame in frameBuffer_ up to `tries` times as Request does; nothing when the frame
    // could not be built (the request then fails where its send would have).
    bool RequestBuiltFrame(std::optional<size_t> frameLength, CLanPacket& answer,
                           uint32_t timeoutMs, int tries, bool hideData);
    bool SendBuiltFrame(size_t frameLength, bool hideData);
    // Queues an answer for the worker and wakes it; drops it when the queue is full. Under lock_.
    void QueueAnswer(CLanPacket&& packet);
    // Queues a frame's line: it is written after the send, or after the answer's wake-up.
    void LogFrame(const char* title, const uint8_t* frame, size_t length, bool hide);

    CIrvakLanPacketHelper helper_;
    std::deque<CLanPacket> answers_;      // guarded by lock_; at most kMaxQueuedAnswers
    bool answersFull_ = false;            // guarded by lock_; answers dropped since last emptied
    std::vector<uint8_t> receiveBuffer_;  // guarded by lock_
    size_t receiveUsed_ = 0;              // guarded by lock_
    std::vector<uint8_t> frameBuffer_;    // the worker's
    std::atomic<bool> hideReceivedData_{false};
    CLogFile log_;
    CDeferredLog logLines_{log_, &FormatFrameLine};

    static std::string FormatFrameLine(const CDeferredLog::Record& record);
};
