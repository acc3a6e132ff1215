#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link/Protocol.h"

// The protocol of a device's boot loader while it receives firmware: it only recognises one- and
// two-byte acknowledgements (0x17 is followed by a code byte).
class CIrvakSoftProtocol : public CProtocol {
public:
    static constexpr uint8_t kAck = 0x06;
    static constexpr uint8_t kCodeFollows = 0x17;
    static constexpr uint8_t kReady = 0x43;
    static constexpr int kAttempts = 3;
    // A receiver sends nothing unasked sooner than its own time-out (a second or more) after
    // it acknowledged a block: when the acknowledgement's read left the input empty this shortly
    // before the next block, there is nothing stale to take before sending it.
    static constexpr std::chrono::milliseconds kQuietAfterAnswer{50};

    // 0 acknowledged, a positive device error code, -1 without data or lower device, on a failed
    // write or without answer, -2 after three unexpected answers, -3 when the receiver sent its
    // ready character (one ready character followed by an answer counts as that answer). With
    // length 0 it only waits.
    int Exchange(const void* data, size_t length, uint32_t timeoutMs);

    void Reset() override;
    bool OnData(const uint8_t* data, size_t length) override;

    // The first answer byte (tests; SoftSync looks for the ready character).
    uint8_t GetAnswerByte(int index) const;

private:
    // Forgets a ready character taken as the answer; false when a whole answer has come since,
    // true when the answer (or the code byte after 0x17) is still to be waited for.
    bool DropReadyAnswer();

    bool blockAcknowledged_ = false;  // the last Exchange sent a block that was acknowledged
    uint8_t answer_[2] = {0, 0};      // guarded by lock_
    int state_ = 0;                   // guarded by lock_
};
