/*
 * Runs a firmware upload on the job's worker thread. Run wraps Load, which checks the file size,
 * opens the connector for firmware, synchronises with the receiver and calls Upload, repeating it
 * while continuous loading is on and the result is a negative transfer failure. Upload builds each
 * block either as an XMODEM block (block size 0) or as a numbered firmware request and sends it
 * with the connector's SoftRequest; the header's answer may change the block size or skip blocks.
 * Finish then sends EOT and waits for the receiver's last answer. Pause polls the connector's stop
 * flag in short slices, so a stop ends any wait quickly.
 */
#include "jobs/LoadSoftwareProcessor.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "jobs/FirmwareFile.h"
#include "jobs/JobRun.h"
#include "jobs/TransferJobHost.h"
#include "jobs/Xmodem.h"
#include "link/ConnectorDevice.h"
#include "protocol/Connector.h"
#include "protocol/FirmwareBlock.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/RequestPacket.h"
#include "protocol/StreamProtocol.h"

namespace {

// The largest block whose kind-10 packet still fits one stream frame: random word, kind, header
// flag, block index and CRC around the data.
constexpr int kMaxFrameBlockSize =
    static_cast<int>(CIrvakStreamProtocol::kFrameBufferSize - CIrvakLanPacketHelper::kHeaderSize -
                     CRequestPacket::kHeaderSize - (2 + 1 + 1 + 2 + 2));

// Longest single sleep inside Pause, so a stop is noticed within about this time.
constexpr uint32_t kPauseSliceMs = 50;

}  // namespace

CLoadSoftwareProcessor::CLoadSoftwareProcessor(CTransferJobHost& host, std::vector<uint8_t> file,
                                               bool continuous)
    : host_(host), file_(std::move(file)), continuous_(continuous) {
    // A file of invalid size is left untouched here; Load refuses it before the connector is
    // opened.
    if (IsFirmwareFileSizeValid(file_.size())) {
        PadFirmwareHeader(file_);
    }
}

CLoadSoftwareProcessor::~CLoadSoftwareProcessor() {
    Wait();
}

std::string CLoadSoftwareProcessor::GetResultText(int code) {
    static const char* const kTexts[] = {
        "Нет ошибок",
        "Неверный тип устройства",
        "Не соответствует версия базы",
        "Неверная контрольная сумма FLASH",
        "Неверная контрольная сумма EEPROM",
        "Ошибка записи в память",
        "Устройство занято",
        "Неожидаемый пакет",
    };
    // Negative codes and codes above 7 give an empty string, so ReportFailure posts an empty
    // failure line for such a positive code.
    return code >= 0 && code < static_cast<int>(std::size(kTexts)) ? kTexts[code] : "";
}

unsigned CLoadSoftwareProcessor::Run() {
    // Memory that runs out ends the upload as a failed transfer does, without a retry.
    RunJobBody(host_.GetConnector(), "Загрузка ПО прервана", [this] { Load(); });
    return 0;
}

void CLoadSoftwareProcessor::Load() {
    CConnector& connector = host_.GetConnector();
    if (!IsFirmwareFileSizeValid(file_.size())) {
        connector.PostResult(kBadFirmwareSizeText, -1, true);
        return;
    }
    if (!connector.OpenForFirmware()) {
        return;
    }
    connector.PostProgress("Синхронизация ...", -1);
    if (Synchronise()) {
        int result = Upload();
        // Only the negative results kNoAnswer, kFailedTransfer and kNoConnection are retried; 0 or
        // a device code ends the loop. Each retry pauses twice, before and after the retry line,
        // which is 2 × 2500 ms with the default timings, and a stop during either pause ends it.
        while (result < 0 && continuous_ && !connector.IsStopped()) {
            if (!Pause(timings_.continuousPauseMs)) {
                break;
            }
            connector.PostResult("ИНИЦИАЛИЗАЦИЯ ПОВТОРНОЙ ПЕРЕДАЧИ ...", -1, true);
            if (!Pause(timings_.continuousPauseMs)) {
                break;
            }
            result = Upload();
        }
    } else {
        // Reached both when every attempt failed and when the job was stopped while synchronising.
        connector.PostResult("НЕТ КВИТАНЦИИ", -1, true);
    }
    // Runs on every path after OpenForFirmware succeeded, failed synchronisation included.
    connector.Close();
}

bool CLoadSoftwareProcessor::Synchronise() {
    CConnector& connector = host_.GetConnector();
    // With the default timings this is up to 30 attempts of 1000 ms each. An attempt without a
    // channel or with device ID -1 fails at once without waiting, so such attempts pass almost
    // instantly.
    for (int attempt = 0; attempt < timings_.syncAttempts; ++attempt) {
        if (connector.IsStopped()) {
            return false;
        }
        CConnectorDevice* channel = connector.GetChannel();
        if (channel != nullptr && connector.GetDeviceId() != -1 &&
            channel->SoftSync(timings_.syncMs)) {
            Pause(timings_.readySettleMs);  // a stop meanwhile ends the upload at its start
            return true;
        }
    }
    return false;
}

bool CLoadSoftwareProcessor::Pause(uint32_t milliseconds) {
    CConnector& connector = host_.GetConnector();
    // A steady_clock deadline, so a change of the wall clock neither stretches nor cuts the pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!connector.IsStopped()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return true;
        }
        // A 1500 ms busy wait is 30 slices of 50 ms; the last slice is cut to what is left of the
        // deadline.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(kPauseSliceMs)));
    }
    return false;
}

int CLoadSoftwareProcessor::CountBlocks(int blockSize) const {
    if (blockSize == 0) {
        return static_cast<int>(XmodemBlockCount(file_.size()));
    }
    // Relies on the size check done before any block is counted, so the body size cannot go below
    // zero. Example: header plus a 1000-byte body with block size 256 gives 1 + 4 = 5 blocks.
    const size_t body = file_.size() - kFirmwareHeaderSize;
    const size_t size = static_cast<size_t>(blockSize);
    return 1 + static_cast<int>((body + size - 1) / size);
}

std::vector<uint8_t> CLoadSoftwareProcessor::BuildBlock(int counter, int blockSize) const {
    if (blockSize == 0) {
        auto block = BuildXmodemBlock(file_, static_cast<size_t>(counter));
        return {block.begin(), block.end()};
    }
    std::span<const uint8_t> file(file_);
    // Block 1 is the header; block n + 2 is body block n.
    std::span<const uint8_t> data = file.first(kFirmwareHeaderSize);
    // Counter k > 0 starts at header + (k - 1) × blockSize. With block size 256 and a 1000-byte
    // body, counter 4 starts 768 bytes into the body and takes the remaining 232 bytes. The
    // request number is counter + 1.
    if (counter > 0) {
        const size_t offset =
            kFirmwareHeaderSize + static_cast<size_t>(counter - 1) * static_cast<size_t>(blockSize);
        data = file.subspan(offset, std::min(static_cast<size_t>(blockSize), file.size() - offset));
    }
    return BuildFirmwareRequest(static_cast<uint32_t>(counter + 1), data);
}

bool CLoadSoftwareProcessor::ReportFailure(int answer) {
    CConnector& connector = host_.GetConnector();
    if (answer == kNoAnswer) {
        connector.PostResult("НЕТ ОТВЕТА", -1, true);
    } else if (answer == kFailedTransfer || answer == kNoConnection) {
        // Also when the connection is gone or the boot loader started over: the block was not
        // taken, and the job must not end as if the firmware had been written.
        connector.PostResult("НЕУДАЧНАЯ ПЕРЕДАЧА ПАКЕТА", -1, true);
    } else if (answer > 0) {
        connector.PostResult(GetResultText(answer), -1, true);
    }
    // Any nonzero answer counts as a failure. A negative code other than the three named posts no
    // line but still stops the caller.
    return answer != 0;
}

int CLoadSoftwareProcessor::Upload() {
    CConnector& connector = host_.GetConnector();
    if (!IsFirmwareFileSizeValid(file_.size())) {
        connector.PostResult(kBadFirmwareSizeText, -1, true);
        return kFailedTransfer;
    }
    const bool bootLoader = blockSize_ == 0;
    // A local copy: the device may change it for this attempt, while blockSize_ keeps the set
    // size, so a continuous-loading retry starts again from it.
    int blockSize = blockSize_;
    int count = CountBlocks(blockSize);
    int counter = 0;
    while (counter < count) {
        connector.PostProgress("ПАКЕТ: " + std::to_string(counter + 1), -1);
        // Checked before each block, so a connection lost in the middle of the transfer ends it
        // with kNoConnection.
        if (connector.GetChannel() == nullptr || connector.GetDeviceId() == -1) {
            ReportFailure(kNoConnection);
            return kNoConnection;
        }
        const std::vector<uint8_t> block = BuildBlock(counter, blockSize);
        // Both values are passed by reference. After the header, the code reads them back as the
        // block index and the block size the device reports.
        int deviceIndex = counter > 0 ? counter - 1 : 0;
        int deviceBlockSize = 0;
        const int answer =
            connector.SoftRequest(block.data(), block.size(), deviceIndex, deviceBlockSize);
        // In boot-loader mode busy is not retried. It reaches ReportFailure and is posted with the
        // device's text.
        if (!bootLoader && answer == kBusy && Pause(timings_.busyRetryMs)) {
            continue;  // the same block again; a stopped job takes busy as the device's error
        }
        // Only for the header, only when the flag could be cleared in file_, and only when the
        // user answers Yes. Otherwise code 2 is posted as a failure. After a new synchronisation,
        // counter is still 0, so the header goes again.
        if (answer == kBaseMismatch && counter == 0 && ClearSettingsBaseFlag(file_) &&
            host_.AskYesNo("Загрузка ПО", kBaseMismatchQuestion)) {
            connector.PostProgress("Синхронизация ...", -1);
            if (!Synchronise()) {
                return kNoAnswer;
            }
            continue;  // the header again, with the flag cleared
        }
        if (ReportFailure(answer)) {
            return answer;
        }
        // The reported size is taken only within 1..kMaxFrameBlockSize; otherwise the size stays
        // and count is unchanged. A reported index of 2 with count 5 moves counter to 3, so body
        // blocks 0 and 1 are skipped and the next request is number 4.
        if (counter == 0 && !bootLoader) {
            // The device may ask for another block size, and may hold the blocks of an earlier
            // transfer already.
            if (deviceBlockSize > 0 && deviceBlockSize <= kMaxFrameBlockSize) {
                blockSize = deviceBlockSize;
                count = CountBlocks(blockSize);
            }
            if (deviceIndex >= 1 && deviceIndex <= count - 1) {
                connector.SetFirmwareProgress(counter, count);
                counter = deviceIndex + 1;
                continue;
            }
        }
        connector.SetFirmwareProgress(counter, count);
        ++counter;
    }
    // The filler block is a full block of 0xFF numbered count + 1. Its answer is not checked, so
    // it cannot fail the upload.
    if (!bootLoader && filler_) {
        const std::vector<uint8_t> filler(static_cast<size_t>(blockSize), 0xFF);
        const std::vector<uint8_t> block =
            BuildFirmwareRequest(static_cast<uint32_t>(count + 1), filler);
        int deviceIndex = count - 1;
        int deviceBlockSize = 0;
        connector.SoftRequest(block.data(), block.size(), deviceIndex, deviceBlockSize);
    }
    return Finish();
}

int CLoadSoftwareProcessor::Finish() {
    CConnector& connector = host_.GetConnector();
    connector.PostProgress("Завершение записи ...", -1);
    const uint8_t eot = kXmodemEot;
    int index = -1;
    int size = 0;
    // Sends the single EOT byte; the second call below sends nothing and only collects the
    // receiver's final answer.
    int answer = connector.SoftRequest(&eot, 1, index, size);
    if (ReportFailure(answer)) {
        return answer;
    }
    answer = connector.SoftRequest(&eot, 0, index, size);  // only waits for the final answer
    if (ReportFailure(answer)) {
        return answer;
    }
    // Success is posted only after both answers were 0.
    connector.PostResult("ПО успешно записано", -1, false);
    return 0;
}
