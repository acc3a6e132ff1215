#include "protocol/SoftProtocol.h"

#include <utility>

#include "base/DeferredLog.h"

int CIrvakSoftProtocol::Exchange(const void* data, size_t length, uint32_t timeoutMs) {
    if (data == nullptr || GetLowerDevice() == nullptr) {
        return -1;
    }
    const bool afterAcknowledgedBlock = std::exchange(blockAcknowledged_, false);
    bool readyDropped = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // What arrived before the block is no answer to it.
        if (attempt == 0 || length > 0) {
            if (attempt == 0 && afterAcknowledgedBlock) {
                TakeArrivedUnlessQuiet(kQuietAfterAnswer);
            } else {
                TakeArrived();
            }
            Reset();
        }
        // A wake-up that came before the answer event was cleared ends the exchange here, as it
        // would have ended the wait.
        if (TakeWakeRequest()) {
            return -1;
        }
        if (length > 0) {
            if (!Write(data, length)) {
                return -1;
            }
            FlushDeferredLogs();  // the block's log line, written while the answer comes
        }
        if (!Wait(timeoutMs) || TakeWakeRequest()) {
            return -1;  // no answer, or the job was cancelled
        }
        uint8_t first = GetAnswerByte(0);
        if (first == kReady && !readyDropped) {
            // The receiver may have sent its ready character just before the block reached it;
            // its answer to the block then follows. A second one means it started over.
            readyDropped = true;
            if (DropReadyAnswer()) {
                if (!Wait(timeoutMs)) {
                    return -3;
                }
                if (TakeWakeRequest()) {
                    return -1;
                }
            }
            first = GetAnswerByte(0);
        }
        if (first == 0x00 || first == kAck) {
            blockAcknowledged_ = length > 0;
            return 0;
        }
        if (first == kCodeFollows) {
            return GetAnswerByte(1);
        }
        if (first == kReady) {
            return -3;
        }
    }
    return -2;
}

void CIrvakSoftProtocol::Reset() {
    std::lock_guard<std::mutex> lock(lock_);
    state_ = 0;
    answerEvent_.Reset();
}

bool CIrvakSoftProtocol::OnData(const uint8_t* data, size_t length) {
    if (data == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(lock_);
    for (size_t i = 0; i < length; ++i) {
        if (state_ == 0) {
            answer_[0] = data[i];
            if (data[i] == kCodeFollows) {
                state_ = 1;
            } else {
                answerEvent_.Set();
            }
        } else {
            answer_[1] = data[i];
            state_ = 0;
            answerEvent_.Set();
        }
    }
    return true;
}

bool CIrvakSoftProtocol::DropReadyAnswer() {
    std::lock_guard<std::mutex> lock(lock_);
    if (state_ == 0 && answer_[0] != kReady) {
        return false;  // the answer has come already
    }
    if (state_ == 0) {
        answerEvent_.Reset();
    }
    return true;  // the answer, or its code byte, is still to come
}

uint8_t CIrvakSoftProtocol::GetAnswerByte(int index) const {
    std::lock_guard<std::mutex> lock(lock_);
    return answer_[index == 0 ? 0 : 1];
}
