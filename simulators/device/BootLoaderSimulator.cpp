/*
 * Simulates a bootloader that receives XMODEM-CRC style blocks of 133 bytes: SOH, block number,
 * its complement, 128 data bytes and a big-endian CRC16. OnLineBytes gathers bytes into pending_
 * and hands each full block to TakeBlock; the reply is written after the lock is released. OnIdle,
 * timed by GetIdleTimeoutMs, sends NAK for a partial block or the ready byte while waiting. A
 * script can override the answer to the Nth well-formed block and sets the reply after EOT. The
 * getters copy the state under lock_.
 */
#include "BootLoaderSimulator.h"

#include <memory>

#include "FirmwareImage.h"

namespace devsim {

namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCodeFollows = 0x17;
constexpr uint8_t kReady = 0x43;
constexpr size_t kBlockSize = 133;
constexpr size_t kDataSize = 128;
// Error codes that follow kCodeFollows in a two-byte reply.
constexpr uint8_t kBaseMismatch = 2;
constexpr uint8_t kUnexpectedBlock = 7;

}  // namespace

CBootLoaderSimulator::CBootLoaderSimulator(BootLoaderScript script)
    : CLineFrontEnd(std::make_shared<CDeviceEngine>()), script_(std::move(script)) {}

std::vector<uint8_t> CBootLoaderSimulator::GetReceived() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

std::vector<int> CBootLoaderSimulator::GetBlockNumbers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return numbers_;
}

int CBootLoaderSimulator::GetNakCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return naks_;
}

bool CBootLoaderSimulator::IsFinished() const {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ == State::kFinished;
}

int CBootLoaderSimulator::GetIdleTimeoutMs() const {
    std::lock_guard<std::mutex> guard(lock_);
    // A partial block takes priority over everything else. While waiting, the first ready byte is
    // due at once (timeout 0) and later ones every readyIntervalMs. A timeout of -1 means no idle
    // call.
    if (!pending_.empty()) {
        return script_.partialBlockMs;
    }
    if (state_ != State::kWaiting || script_.readyIntervalMs < 0) {
        return -1;
    }
    return readyCount_ == 0 ? 0 : script_.readyIntervalMs;
}

void CBootLoaderSimulator::OnIdle() {
    bool unfinished = false;
    bool waiting = false;
    {
        // The flags are decided under the lock but the reply is written outside it, as in
        // OnLineBytes. Clearing pending_ drops the partial block, so the sender must resend it
        // whole.
        std::lock_guard<std::mutex> guard(lock_);
        unfinished = !pending_.empty();
        pending_.clear();
        waiting = state_ == State::kWaiting;
        naks_ += unfinished ? 1 : 0;
    }
    if (unfinished) {
        Reply({kNak});
    } else if (waiting) {
        ++readyCount_;
        Reply({kReady});
    }
}

void CBootLoaderSimulator::Reply(const std::vector<uint8_t>& bytes) {
    WriteLine(bytes.data(), bytes.size());
}

void CBootLoaderSimulator::OnLineBytes(const uint8_t* data, size_t length, Clock::time_point) {
    for (size_t i = 0; i < length; ++i) {
        std::vector<uint8_t> reply;
        bool finished = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (state_ == State::kFinished) {
                continue;
            }
            // EOT is recognised only between blocks; inside a block it counts as data. Any other
            // byte before SOH is dropped.
            if (pending_.empty() && data[i] == kEot) {
                reply = {kAck};
                finished = true;
                state_ = State::kFinished;
            } else if (pending_.empty() && data[i] != kSoh) {
                continue;  // noise between blocks
            } else {
                pending_.push_back(data[i]);
                if (pending_.size() < kBlockSize) {
                    continue;
                }
                std::vector<uint8_t> block = std::move(pending_);
                pending_.clear();
                reply = TakeBlock(block);
            }
        }
        Reply(reply);
        // The final answer goes out only when Pause returns true for the scripted delay.
        if (finished && Pause(static_cast<uint32_t>(script_.finalAnswerDelayMs))) {
            Reply(script_.finalAnswer);
        }
    }
}

std::vector<uint8_t> CBootLoaderSimulator::TakeBlock(const std::vector<uint8_t>& block) {
    const uint8_t number = block[1];
    const uint8_t* payload = block.data() + 3;
    // The CRC is big-endian in bytes 131 and 132. For block 1, the complement byte must be 0xFE.
    const uint16_t crc = static_cast<uint16_t>(block[131] << 8 | block[132]);
    if (block[2] != static_cast<uint8_t>(0xFF - number) || XmodemCrc16(payload, kDataSize) != crc) {
        ++naks_;
        return {kNak};
    }
    // blocksArrived_ also counts repeats and out-of-order blocks, so a script key means the Nth
    // well-formed block, and a scripted answer overrides every check below.
    ++blocksArrived_;
    if (auto it = script_.answers.find(blocksArrived_); it != script_.answers.end()) {
        naks_ += it->second == std::vector<uint8_t>{kNak} ? 1 : 0;
        return it->second;
    }
    // uint8_t arithmetic makes the numbering wrap, so block 0 follows block 255.
    if (number == static_cast<uint8_t>(expected_ - 1)) {
        return {kAck};  // a repeated block whose ACK was lost
    }
    if (number != expected_) {
        return {kCodeFollows, kUnexpectedBlock};
    }
    // A first block whose header field 5 is non-zero is refused with code 2: nothing is stored,
    // expected_ stays unchanged, and the state returns to waiting, which restarts the ready bytes.
    if (number == 1 && script_.checkSettingsBase) {
        std::vector<uint8_t> header(payload, payload + kDataSize);
        if (ReadPlainHeader(header)[5] != 0) {
            state_ = State::kWaiting;
            return {kCodeFollows, kBaseMismatch};
        }
    }
    state_ = State::kReceiving;
    received_.insert(received_.end(), payload, payload + kDataSize);
    numbers_.push_back(number);
    ++expected_;
    return {kAck};
}

}  // namespace devsim
