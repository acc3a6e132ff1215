#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "LineFrontEnd.h"

namespace devsim {

// How the boot loader behaves.
struct BootLoaderScript {
    // The ready character 0x43 goes out when the loader starts and then after this much silence
    // until the first block arrives (and again after an answer that asks for the transfer to
    // start over). -1: a loader that never gets ready.
    int readyIntervalMs = 200;
    // A block left unfinished this long is dropped and answered with NAK.
    int partialBlockMs = 500;
    // After acknowledging EOT the loader writes the firmware and then sends its final answer.
    int finalAnswerDelayMs = 50;
    std::vector<uint8_t> finalAnswer = {0x06};
    // Answer 0x17 0x02 (settings base mismatch) to block 1 while byte 5 of the header it carries
    // (whitening removed) is set, and wait for the transfer to start again.
    bool checkSettingsBase = false;
    // Bytes sent once in place of the answer to a block, by the order in which whole blocks
    // arrive (1 for the first): {0x15} a NAK, {0x17, code} an error.
    std::map<int, std::vector<uint8_t>> answers;
};

// A transmitter's boot loader behind a serial line receiving firmware by XMODEM-CRC: sends 0x43
// until the first block, checks SOH, block number, complement and CRC of every 133-byte block and
// answers ACK, NAK or 0x17 and a code; acknowledges EOT and then sends its final answer.
class CBootLoaderSimulator : public CLineFrontEnd {
public:
    explicit CBootLoaderSimulator(BootLoaderScript script = {});
    ~CBootLoaderSimulator() override { Stop(); }

    // The data of every block taken, in order (padding included).
    std::vector<uint8_t> GetReceived() const;
    // The block numbers of the blocks taken.
    std::vector<int> GetBlockNumbers() const;
    int GetReadyCount() const { return readyCount_; }
    int GetNakCount() const;
    bool IsFinished() const;

protected:
    void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point when) override;
    int GetIdleTimeoutMs() const override;
    void OnIdle() override;

private:
    enum class State { kWaiting, kReceiving, kFinished };

    // Handles one whole block; returns what to answer.
    std::vector<uint8_t> TakeBlock(const std::vector<uint8_t>& block);
    void Reply(const std::vector<uint8_t>& bytes);

    const BootLoaderScript script_;
    mutable std::mutex lock_;
    State state_ = State::kWaiting;  // front end thread; read under lock_
    std::vector<uint8_t> pending_;
    uint8_t expected_ = 1;
    int blocksArrived_ = 0;
    int naks_ = 0;
    std::vector<uint8_t> received_;
    std::vector<int> numbers_;
    std::atomic<int> readyCount_{0};
};

}  // namespace devsim
