#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Thread.h"

class CTransferJobHost;

// The times and counts of a firmware upload; tests set short ones.
struct FirmwareTimings {
    int syncAttempts = 30;              // waits for the receiver to be ready
    uint32_t syncMs = 1000;             // each of them
    uint32_t busyRetryMs = 1500;        // before a block the device was busy with goes again
    uint32_t continuousPauseMs = 2500;  // twice between two attempts of continuous loading
    // After the receiver's ready character, before the first block: a receiver that empties its
    // input right after asking (lrzsz's rx does) would throw away a block sent at once.
    uint32_t readySettleMs = 20;
};

// The worker of a firmware upload. With block size 0 the file goes by XMODEM-CRC to a boot
// loader behind the Port channel; otherwise in numbered kind-10 blocks: the 128-byte header, then
// the body in blocks of the block size. Every outcome ends with the connector's device ID at -1,
// which ends the progress dialog's wait; the connector's block counters show the progress.
class CLoadSoftwareProcessor : public SockTools::Win32::CThread {
public:
    // Answers of a firmware exchange besides the device's result codes.
    static constexpr int kNoAnswer = -1;
    static constexpr int kFailedTransfer = -2;
    static constexpr int kNoConnection = -3;
    // Device result codes with a meaning of their own.
    static constexpr int kBaseMismatch = 2;
    static constexpr int kBusy = 6;

    static constexpr const char* kBaseMismatchQuestion =
        "Не соответствует версия базы. При перезаписи будут потеряны установки "
        "пользователя.\r\nПродолжить?";

    // A file shorter than the header is filled up to the header with 0xFF.
    CLoadSoftwareProcessor(CTransferJobHost& host, std::vector<uint8_t> file, bool continuous);
    ~CLoadSoftwareProcessor() override;

    // 0: XMODEM to the boot loader.
    void SetBlockSize(int blockSize) { blockSize_ = blockSize; }
    // A block of 0xFF after the last one (kind-10 blocks only).
    void SetFiller(bool filler) { filler_ = filler; }
    void SetTimings(const FirmwareTimings& timings) { timings_ = timings; }

    // Sends every block and ends the transfer: 0 when the device took the firmware, a device
    // result code, or a negative transfer failure (kNoAnswer, kFailedTransfer, kNoConnection).
    int Upload();

    // The file as it is now (filled up to the header; the settings-base flag may have been
    // cleared).
    const std::vector<uint8_t>& GetFile() const { return file_; }

    // The text of a firmware result code from 0 to 7; empty for any other.
    static std::string GetResultText(int code);

protected:
    unsigned Run() override;

private:
    // The upload itself: open, synchronise, the blocks (again while continuous loading asks for
    // it), close.
    void Load();
    // Waits for the receiver up to the set number of times; false when it never got ready or
    // the job was stopped.
    bool Synchronise();
    // Waits unless the job is stopped; false when it is (or becomes) stopped.
    bool Pause(uint32_t milliseconds);
    int CountBlocks(int blockSize) const;
    std::vector<uint8_t> BuildBlock(int counter, int blockSize) const;
    // Posts the failure line of a failed exchange; false for 0.
    bool ReportFailure(int answer);
    // The end of the transfer: EOT, then the receiver's final answer.
    int Finish();

    CTransferJobHost& host_;
    std::vector<uint8_t> file_;
    const bool continuous_;
    int blockSize_ = 0;
    bool filler_ = true;
    FirmwareTimings timings_;
};
