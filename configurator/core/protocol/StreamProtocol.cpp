#include "protocol/StreamProtocol.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "protocol/PacketLog.h"

CIrvakStreamProtocol::CIrvakStreamProtocol()
    : receiveBuffer_(kReceiveBufferSize), frameBuffer_(kFrameBufferSize), log_(kLogName) {}

std::string CIrvakStreamProtocol::FormatFrameLine(const CDeferredLog::Record& record) {
    return record.title + "\r\n" +
           DumpForLog(record.bytes.data(), record.length, record.bytes.size());
}

void CIrvakStreamProtocol::LogFrame(const char* title, const uint8_t* frame, size_t length,
                                    bool hide) {
    size_t shown = hide ? CIrvakLanPacketHelper::kHeaderSize : length;
    logLines_.Add(title, frame, length, shown);
}

bool CIrvakStreamProtocol::SendPacket(const CLanPacket& packet, bool hideData) {
    size_t frameLength = 0;
    if (!helper_.BuildFrame(packet, 0, frameBuffer_.data(), frameBuffer_.size(), frameLength)) {
        return false;
    }
    return SendBuiltFrame(frameLength, hideData);
}

bool CIrvakStreamProtocol::SendBuiltFrame(size_t frameLength, bool hideData) {
    LogFrame("Data SEND:", frameBuffer_.data(), frameLength, hideData);
    const bool sent = WritePacket(ByteBlock{frameBuffer_.data(), frameLength});
    // The request is on its way: the lines of this send, and those the layers above queued for
    // it, are written while the answer comes.
    logLines_.Flush();
    FlushDeferredLogs();
    return sent;
}

bool CIrvakStreamProtocol::Request(const CLanPacket& request, CLanPacket& answer,
                                   uint32_t timeoutMs, int tries, bool hideData) {
    size_t frameLength = 0;
    const bool built =
        helper_.BuildFrame(request, 0, frameBuffer_.data(), frameBuffer_.size(), frameLength);
    return RequestBuiltFrame(built ? std::optional(frameLength) : std::nullopt, answer, timeoutMs,
                             tries, hideData);
}

bool CIrvakStreamProtocol::Request(const FrameData& request, CLanPacket& answer, uint32_t timeoutMs,
                                   int tries, bool hideData) {
    size_t frameLength = 0;
    const bool built =
        helper_.BuildFrame(request, frameBuffer_.data(), frameBuffer_.size(), frameLength);
    return RequestBuiltFrame(built ? std::optional(frameLength) : std::nullopt, answer, timeoutMs,
                             tries, hideData);
}

bool CIrvakStreamProtocol::RequestBuiltFrame(std::optional<size_t> frameLength, CLanPacket& answer,
                                             uint32_t timeoutMs, int tries, bool hideData) {
    // The flag stays as the last request left it, so a late answer to a request that carried a
    // secret is not dumped either.
    hideReceivedData_ = hideData;
    if (CLowerDevice* lowerDevice = GetLowerDevice()) {
        lowerDevice->SetDataHidden(hideData);
    }
    for (int attempt = 0; attempt < std::max(tries, 1); ++attempt) {
        TakeArrived();
        Reset();
        if (TakeWakeRequest() || !frameLength || !SendBuiltFrame(*frameLength, hideData)) {
            return false;
        }
        if (!Wait(timeoutMs)) {
            continue;
        }
        CLanPacket received;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (answers_.empty()) {
                TakeWakeRequest();
                return false;  // woken without an answer: the job was cancelled
            }
            received = std::move(answers_.front());
            answers_.pop_front();
        }
        answer = std::move(received);
        return true;
    }
    Reset();
    return false;
}

void CIrvakStreamProtocol::QueueAnswer(CLanPacket&& packet) {
    if (answers_.size() >= kMaxQueuedAnswers) {
        if (!answersFull_) {
            answersFull_ = true;
            logLines_.AddNote("Answer queue full (" + std::to_string(kMaxQueuedAnswers) +
                              " answers): later answers dropped");
        }
        return;
    }
    answersFull_ = false;
    answers_.push_back(std::move(packet));
    answerEvent_.Set();
}

void CIrvakStreamProtocol::Reset() {
    std::lock_guard<std::mutex> lock(lock_);
    answers_.clear();
    answersFull_ = false;
    receiveUsed_ = 0;
    answerEvent_.Reset();
}

bool CIrvakStreamProtocol::OnData(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) {
        return false;
    }
    std::unique_lock<std::mutex> lock(lock_);
    if (receiveUsed_ + length > receiveBuffer_.size()) {
        receiveUsed_ = 0;  // overflow: everything received so far is dropped, these bytes too
        return false;
    }
    std::memcpy(receiveBuffer_.data() + receiveUsed_, data, length);
    receiveUsed_ += length;

    size_t offset = 0;
    try {
        while (offset < receiveUsed_) {
            CLanPacket packet;
            long frameSize =
                helper_.ParseFrame(receiveBuffer_.data() + offset, receiveUsed_ - offset, &packet);
            if (frameSize <= 0) {
                break;
            }
            LogFrame("Data RECEIVE:", receiveBuffer_.data() + offset,
                     static_cast<size_t>(frameSize), hideReceivedData_);
            offset += static_cast<size_t>(frameSize);
            // Only frames from the device are answers; an echo of our own request is not.
            if (!packet.IsEmpty() && packet.GetKind() == CLanPacket::kAnswerKind) {
                QueueAnswer(std::move(packet));
            }
        }
    } catch (const std::bad_alloc&) {
        // As on an overflow, everything received so far is dropped; the channel's reader
        // tells it.
        receiveUsed_ = 0;
        throw;
    }
    if (offset > 0) {
        std::memmove(receiveBuffer_.data(), receiveBuffer_.data() + offset, receiveUsed_ - offset);
        receiveUsed_ -= offset;
    }
    lock.unlock();
    // The answer is queued and its waiter woken before its lines are formatted and written.
    logLines_.Flush();
    return true;
}

size_t CIrvakStreamProtocol::GetQueuedCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return answers_.size();
}

size_t CIrvakStreamProtocol::GetBufferedCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return receiveUsed_;
}
