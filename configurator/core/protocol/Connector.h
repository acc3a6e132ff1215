#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/DeferredLog.h"
#include "base/LogFile.h"
#include "protocol/Allocator.h"
#include "protocol/ProgressQueue.h"
#include "protocol/SoftProtocol.h"
#include "protocol/StreamProtocol.h"

class CConnectorDevice;
class CRequestPacket;

// The protocol session between the configurator and one target transmitter: opens the current
// channel and authenticates, carries one request at a time, checks every answer and closes the
// channel. A job's worker thread drives it; the progress dialog reads the message queue.
class CConnector {
public:
    static constexpr int kDefaultTimeoutMs = 3000;
    static constexpr const char* kLogName = "connector.log";
    // The most progress messages queued. A dialog takes them every 100 ms, and a job posts two
    // per command, so real use stays far below; a job whose device answers faster than the
    // dialog shows waits for the dialog (CProgressQueue).
    static constexpr size_t kMaxQueuedMessages = CProgressQueue::kMaxMessages;

    // While one lives, a thread shows the connector's messages (a job's progress): a full queue
    // makes the posting thread wait for room rather than let a line go.
    class CReaderScope {
    public:
        explicit CReaderScope(CConnector& connector) : queue_(connector.messages_) {
            queue_.AttachReader();
        }
        CReaderScope(const CReaderScope&) = delete;
        CReaderScope& operator=(const CReaderScope&) = delete;
        ~CReaderScope() { queue_.DetachReader(); }

    private:
        CProgressQueue& queue_;
    };

    CConnector();
    CConnector(const CConnector&) = delete;
    CConnector& operator=(const CConnector&) = delete;
    ~CConnector();

    // Opens the channel with the device ID and authenticates with a fresh session key (unless
    // the channel opens without authentication). A failure after the channel opened closes it.
    bool Open();
    // Opens the channel for a firmware upload: with the firmware-mode protocol attached the
    // channel opens without authentication, otherwise as Open. Clears the stop flag and the
    // block counters.
    bool OpenForFirmware();
    // One firmware exchange through the channel: the firmware request data (stream mode) or an
    // XMODEM block (firmware mode). Returns 0 acknowledged, a device error code, or -1 (no
    // answer), -2 (failed transfer), -3 (no connection, or the receiver is ready again).
    // `blockIndex` goes in as the block's index and comes back as the device's block index (-1:
    // none); `blockSize` comes back as the device's preferred block size (0: none).
    int SoftRequest(const uint8_t* data, size_t length, int& blockIndex, int& blockSize);
    // Sends one built packet and checks the answer; on success the packet's answer reader
    // stands at the answer data and its result code is set.
    bool Transact(CRequestPacket* packet);
    // Closes the channel; success sets the device ID to -1.
    bool Close();

    // A line of the connector's log naming what failed and the system's own text of `error`.
    void LogSystemError(std::string_view what, int error);
    // A line of the connector's log naming what failed and why, in the failing part's own words
    // (a parser's text, say).
    void LogFailure(std::string_view what, std::string_view ownText);

    // Queue a message; at kMaxQueuedMessages the caller waits for room, or older lines give way
    // to it (CProgressQueue).
    void PostProgress(std::string text, int code);
    void PostResult(std::string text, int code, bool failed);
    // The oldest message, or null when the queue is empty.
    std::unique_ptr<ConnectorMessage> PopMessage() { return messages_.Pop(); }
    void ClearMessages() { messages_.Clear(); }
    // How long a poster waits for a reader that takes nothing (tests).
    void SetReaderStallLimit(std::chrono::milliseconds limit) { messages_.SetStallLimit(limit); }

    // The channel is not owned.
    // The channel watches the connector's stop flag from then on.
    void SetChannel(CConnectorDevice* channel);
    CConnectorDevice* GetChannel() const { return channel_; }
    // -1: no connection open; the progress dialogs take -1 as the end of a job.
    int GetDeviceId() const { return deviceId_; }
    void SetDeviceId(int deviceId) { deviceId_ = deviceId; }
    void SetPasswordKey(uint32_t key) { passwordKey_ = key; }
    uint32_t GetSessionWord() const { return sessionWord_; }
    // Answer time-out given to new packets, in milliseconds.
    int GetTimeout() const { return timeoutMs_; }
    void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    // Set by a progress dialog's cancel button, which also wakes the channel's waits; cleared by
    // Open.
    void SetStop(bool stop);
    bool IsStopped() const { return *stop_; }

    // Progress counters of a firmware upload.
    int GetFirmwareBlocksTotal() const { return firmwareBlocksTotal_; }
    int GetFirmwareBlockCurrent() const { return firmwareBlockCurrent_; }
    void SetFirmwareProgress(int current, int total) {
        firmwareBlockCurrent_ = current;
        firmwareBlocksTotal_ = total;
    }

    // New protocol objects for a job.
    std::shared_ptr<CIrvakStreamProtocol> CreateStreamProtocol() {
        return streamAllocator_.Create();
    }
    std::shared_ptr<CIrvakSoftProtocol> CreateSoftProtocol() { return softAllocator_.Create(); }
    const TAllocator<CIrvakStreamProtocol>& GetStreamAllocator() const { return streamAllocator_; }
    const TAllocator<CIrvakSoftProtocol>& GetSoftAllocator() const { return softAllocator_; }

    // Where random numbers come from: the session key (all 32 bits) and the random word of the
    // authentication packet (its low 15 bits), in that order of use: word first. The default is
    // the system's random source; tests give fixed values.
    using RandomSource = std::function<uint32_t()>;
    void SetRandomSource(RandomSource source);

    // The text of the channel's description in the opening line ("" for an unknown channel).
    static std::string DescribeChannel(const std::string& sectionName);

private:
    uint32_t NextRandom();
    // Queues a payload's line; the channel has it written once the request is on its way
    // (FlushDeferredLogs), or the call that queued it at its end.
    void LogPayload(const char* title, const uint8_t* bytes, size_t length, size_t shown);
    static std::string FormatPayloadLine(const CDeferredLog::Record& record);

    std::atomic<uint32_t> sessionWord_{0};
    std::atomic<int> deviceId_{-1};
    std::atomic<uint32_t> passwordKey_{0};
    std::atomic<uint32_t> sessionKey_{0};
    std::atomic<CConnectorDevice*> channel_{nullptr};
    TAllocator<CIrvakStreamProtocol> streamAllocator_;
    TAllocator<CIrvakSoftProtocol> softAllocator_;
    std::atomic<int> timeoutMs_{kDefaultTimeoutMs};
    CLogFile log_;
    CDeferredLog logLines_{log_, &FormatPayloadLine};
    std::atomic<int> firmwareBlocksTotal_{0};
    std::atomic<int> firmwareBlockCurrent_{0};
    // Shared with the channel, whose waits watch it.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    CProgressQueue messages_{log_, *stop_};
    std::mutex randomLock_;
    RandomSource random_;
};

// A 32-bit value from the system's random source.
uint32_t DrawSystemRandom();
