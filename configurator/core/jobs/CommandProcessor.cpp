/*
 * Runs a command job on its worker thread. Run wraps RunCommands in the job body, which opens the
 * connector, walks the command list, may walk a second list built from a remembered configuration
 * command, and closes. Walk type-checks an object whenever the object ID changes from the previous
 * entry, runs ExecuteCommand, and on any failure drops that object's remaining entries.
 * ExecuteCommand builds data in the reused buffer_ and sends it plainly or as a piecewise block
 * transfer. It judges the result byte, hands the answer to the plug-in or the host-side handler,
 * and saves the object. Failures go through Fail, and running out of memory inside a step is
 * caught by FailOnNoMemory.
 */
#include "jobs/CommandProcessor.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/CodeTables.h"
#include "devices/DeviceObject.h"
#include "jobs/CommandJobHost.h"
#include "jobs/JobRun.h"
#include "protocol/Connector.h"
#include "protocol/RequestPacket.h"

namespace {

constexpr const char* kOk = " - OK";
constexpr const char* kNoMaster = "Не обнаружено Мастер устройство";
constexpr const char* kBadAnswer = "Неверный формат ответа";

// Bytes of a type-check answer after the result byte: 4 unused, the model number, the version.
constexpr size_t kTypeAnswerSize = 9;
constexpr size_t kTypeModelOffset = 4;
constexpr size_t kTypeVersionOffset = 5;

// A step of the job that memory ran out for.
constexpr const char* kNotDone = "Команда не выполнена";

// Shows the raw code; used for codes outside the device error table and for failed pieces of block
// transfers.
std::string ExecutionErrorText(int result) {
    return "Ошибка выполнения команды. Код = " + std::to_string(result);
}

// The message of a nonzero result byte that fails a step.
std::string DeviceErrorText(int result) {
    // Codes 1 to kMaxDeviceErrorCode have a table text; zero, negative or larger codes fall back
    // to the generic line, e.g. -3 gives "... Код = -3".
    return result > 0 && result <= kMaxDeviceErrorCode ? GetDeviceErrorText(result)
                                                       : ExecutionErrorText(result);
}

// Little-endian, low 16 bits only: 208 is appended as 0xD0 0x00. Offsets and lengths here stay
// within kBufferSize (8192), so they fit.
void AppendU16(std::vector<uint8_t>& bytes, size_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

// buffer_ is sized once to kBufferSize zero bytes, so every command reuses it without allocating.
CCommandProcessor::CCommandProcessor(CCommandJobHost& host, std::vector<CommandEntry> commands,
                                     bool followUp)
    : host_(host),
      connector_(host.GetConnector()),
      commands_(std::move(commands)),
      followUp_(followUp),
      buffer_(kBufferSize, 0) {}

// Calls Wait before the members go away, since the thread body uses host_, connector_ and buffer_.
CCommandProcessor::~CCommandProcessor() {
    Wait();
}

unsigned CCommandProcessor::Run() {
    // Run always returns 0; every outcome is told through the connector.
    RunJobBody(connector_, kNotDone, [this] { RunCommands(); });
    return 0;
}

void CCommandProcessor::RunCommands() {
    // Without an open channel nothing runs and Close is not called.
    if (!connector_.Open()) {
        return;
    }
    Walk(true);
    // The follow-up needs a transmitter's successful 27 or 28 in the first walk and a job that was
    // not stopped.
    if (followUp_ && configuration_ && !connector_.IsStopped()) {
        const CommandEntry configuration = *configuration_;
        std::vector<CommandEntry> list;
        const bool built = FailOnNoMemory(
            [&] {
                // A 27 asks for the write commands and a 28 for the read commands. Memory running
                // out fails under the configuration's code.
                return BuildCommandList(host_, host_.FindObject(configuration.objectId),
                                        configuration.code == kWriteConfigurationCode, list);
            },
            configuration.code);
        if (built) {
            // The second walk replaces the list and does not remember, so no third walk follows.
            commands_ = std::move(list);
            Walk(false);
        }
    }
    connector_.Close();
}

void CCommandProcessor::Walk(bool remember) {
    // The size is re-read each round because failures erase later entries from commands_.
    for (size_t i = 0; i < commands_.size(); ++i) {
        // The stop flag is honoured between commands; a running command completes.
        if (connector_.IsStopped()) {
            break;
        }
        const CommandEntry entry = commands_[i];
        CDeviceObject* object = host_.FindObject(entry.objectId);
        // Entries whose object has been deleted since the list was made are skipped without any
        // line.
        if (object == nullptr) {
            continue;
        }
        // The check repeats whenever the object changes: entries A, A, B, A check A, B, then A
        // again. lastObjectId_ survives into the second walk, so a matching first entry there is
        // not re-checked.
        if (lastObjectId_ != entry.objectId) {
            lastObjectId_ = entry.objectId;
            // Extension modules do not answer the type check.
            lastCheckPassed_ = FailOnNoMemory(
                [&] { return object->GetKind() == kDeviceKindExt || CheckDeviceType(object); }, -1);
        }
        // A failed check has already posted its line, so here it only drops the object's entries.
        if (!lastCheckPassed_ ||
            !FailOnNoMemory([&] { return ExecuteCommand(object, entry); }, entry.code)) {
            // A failure ends the work on that object; the other objects' entries still run.
            auto later = commands_.begin() + static_cast<std::ptrdiff_t>(i + 1);
            // Only entries after i are removed. For A1, B1, A2, B2 with A1 failing, B1 and B2
            // still run.
            commands_.erase(std::remove_if(later, commands_.end(),
                                           [&](const CommandEntry& other) {
                                               return other.objectId == entry.objectId;
                                           }),
                            commands_.end());
            continue;
        }
        // Only the first walk records, and only kDeviceKindSpi objects. A later success overwrites
        // an earlier one, so the last one decides the follow-up.
        if (remember && object->GetKind() == kDeviceKindSpi &&
            (entry.code == kWriteConfigurationCode || entry.code == kReadConfigurationCode)) {
            configuration_ = entry;
        }
    }
}

int32_t CCommandProcessor::GetTargetAddress(CDeviceObject* object) const {
    // A partition uses its master panel's address. -1 means there is none, which both callers turn
    // into the no-master failure.
    return object->GetKind() == kDeviceKindPar ? host_.GetPartitionMasterAddress(object)
                                               : object->GetAddress();
}

void CCommandProcessor::ApplyTimeout() {
    // Re-read before every exchange, so a changed host setting takes effect within the job.
    connector_.SetTimeout(host_.GetAnswerTimeoutMs());
}

bool CCommandProcessor::Fail(const std::string& text, int32_t code) {
    // The true flag marks an error line; returning false lets callers write `return Fail(...)`.
    connector_.PostResult(text, code, true);
    return false;
}

template <typename Step>
bool CCommandProcessor::FailOnNoMemory(Step&& step, int32_t code) {
    // Only std::bad_alloc is caught; any other exception leaves the step. A step returning false
    // has already posted its own failure.
    try {
        return step();
    } catch (const std::bad_alloc&) {
        // Told below as the step's failure, rather than ending the job's thread unreported.
    }
    return Fail(NoMemoryFailure(kNotDone), code);
}

bool CCommandProcessor::SaveOrFail(CDeviceObject* object, int32_t code) {
    std::string lackOfMemory;
    // Passes when saved, or when the save failed for a reason other than memory (the host has told
    // that). Only an out-of-memory save fails the step.
    return host_.SaveObject(object, lackOfMemory) || lackOfMemory.empty() ||
           Fail(lackOfMemory, code);
}

bool CCommandProcessor::Send(CRequestPacket& packet, int32_t address, int32_t code,
                             std::span<const uint8_t> data) {
    // The packet takes the timeout ApplyTimeout set on the connector.
    packet.InitCommand(address, code, connector_.GetTimeout());
    // Data that cannot be appended fails the step without a posted line.
    if (!data.empty() && !packet.GetPayload().AppendBytes(data.data(), data.size())) {
        return false;
    }
    return connector_.Transact(&packet);
}

bool CCommandProcessor::CheckDeviceType(CDeviceObject* object) {
    ApplyTimeout();
    const int32_t address = GetTargetAddress(object);
    // Nothing is shown for a check that passes.
    auto fail = [&](const std::string& text) {
        connector_.PostProgress("Проверка типа, устройство: " + object->GetDisplayName() +
                                    ", адрес: " + std::to_string(address),
                                -1);
        return Fail(text, -1);
    };
    if (address == -1) {
        return fail(kNoMaster);
    }
    CRequestPacket packet;
    if (!Send(packet, address, kTypeCheckCode, {})) {
        return fail("Не удалось передать запрос");
    }
    if (packet.GetResultCode() != 0) {
        return fail(DeviceErrorText(packet.GetResultCode()));
    }
    // Zero-initialised; an answer shorter than 9 bytes counts as malformed.
    uint8_t answer[kTypeAnswerSize] = {};
    if (!packet.GetAnswer().ReadBytes(answer, sizeof answer)) {
        return fail(kBadAnswer);
    }
    if (answer[kTypeModelOffset] != object->GetTypeCode()) {
        return fail("Неверный тип устройства");
    }
    uint32_t version = 0;
    // Version bytes at offsets 5 to 8 are little-endian: 01 02 00 00 gives 0x0201 = 513.
    for (size_t i = 0; i < 4; ++i) {
        version |= static_cast<uint32_t>(answer[kTypeVersionOffset + i]) << (8 * i);
    }
    // The store mirrors the object even when its command then fails.
    if (object->GetVersion() != static_cast<int32_t>(version)) {
        object->SetVersion(static_cast<int32_t>(version));
        std::string lackOfMemory;
        if (!host_.SaveObject(object, lackOfMemory) && !lackOfMemory.empty()) {
            return fail(lackOfMemory);
        }
    }
    return true;
}

bool CCommandProcessor::ExecuteCommand(CDeviceObject* object, const CommandEntry& entry) {
    const int32_t code = entry.code;
    // Cleared per command so no earlier data or answer leaks into this command's data.
    std::fill(buffer_.begin(), buffer_.end(), uint8_t{0});
    const int32_t address = GetTargetAddress(object);
    const std::string commandName = GetCommandName(code);
    if (address == -1) {
        connector_.PostProgress(
            "Устройство: " + object->GetDisplayName() + ". Команда: " + commandName, code);
        return Fail(kNoMaster, code);
    }
    connector_.PostProgress("Устройство: " + object->GetDisplayName() +
                                ", адрес: " + std::to_string(address) + ". Команда: " + commandName,
                            code);
    ApplyTimeout();

    uint32_t length = 0;
    // Host-side codes are built by the program, all others by the plug-in; both get the whole
    // 8192-byte buffer.
    const bool built = IsHostCommand(code)
                           ? BuildHostCommand(object, code, entry.parameter, buffer_, length)
                           : object->BuildCommand(code, buffer_.data(),
                                                  static_cast<uint32_t>(kBufferSize), length);
    if (!built) {
        return Fail("Невозможно получить данные", code);
    }
    // Clamped so a length beyond the buffer cannot make the span run past buffer_.
    const std::span<const uint8_t> data(buffer_.data(), std::min<size_t>(length, kBufferSize));

    int result = 0;
    size_t received = 0;  // answer bytes the device sent
    // A block write sets result from the end packet; received stays 0, so the plug-in is handed no
    // answer bytes.
    if (code == kBlockWriteCode) {
        if (!WriteBlock(address, data, result)) {
            return false;
        }
    } else if (code == kBlockReadCode) {
        // A block read fills buffer_ itself; result stays 0.
        uint32_t blockLength = 0;
        if (!ReadBlock(address, blockLength)) {
            return false;
        }
        received = blockLength;
    } else {
        CRequestPacket packet;
        if (!Send(packet, address, code, data)) {
            return false;
        }
        result = packet.GetResultCode();
        const CByteBuffer& answer = packet.GetAnswer();
        // received keeps the uncut length so the check below can see an over-long answer.
        received = answer.GetRemaining();
        // More than the buffer holds is cut; the plug-in's answer then reports the rest.
        std::copy_n(answer.GetCurrent(), std::min(received, kBufferSize), buffer_.begin());
    }

    bool warned = false;
    // A warning code is posted as a non-error line and the command goes on; it also suppresses the
    // final OK.
    if (result != 0) {
        if (!IsDeviceWarningCode(result)) {
            return Fail(DescribeDeviceResult(result), code);
        }
        connector_.PostResult(DescribeDeviceResult(result), code, false);
        warned = true;
    }

    const uint32_t answerLength = static_cast<uint32_t>(std::min(received, kBufferSize));
    if (IsHostCommand(code)) {
        if (!AcceptHostAnswer(object, code,
                              std::span<const uint8_t>(buffer_.data(), answerLength))) {
            return false;
        }
    } else {
        uint32_t accepted = 0;
        if (!object->AcceptAnswer(code, buffer_.data(), answerLength, accepted)) {
            return Fail("Невозможно установить данные", code);
        }
        // Received 10 and accepted 12 posts "получено меньше данных". The object is then saved
        // and, unless an out-of-memory save fails it, the command succeeds without the OK line.
        if (accepted != received) {
            connector_.PostResult(accepted > received ? "ВНИМАНИЕ: получено меньше данных"
                                                      : "ВНИМАНИЕ: получено больше данных",
                                  code, false);
            return SaveOrFail(object, code);
        }
    }
    // A command whose answer cannot be kept in the store for lack of memory fails.
    if (!SaveOrFail(object, code)) {
        return false;
    }
    if (!warned) {
        connector_.PostResult(kOk, code, false);
    }
    return true;
}

// Each piece is offset and length (16-bit little-endian) and up to 208 bytes. A 500-byte block
// goes as 208, 208 and 84 at offsets 0, 208 and 416, then an end packet naming code 77. An empty
// block sends only the end packet.
bool CCommandProcessor::WriteBlock(int32_t address, std::span<const uint8_t> block, int& result) {
    std::vector<uint8_t> piece;
    for (size_t offset = 0; offset < block.size(); offset += kPieceSize) {
        const size_t length = std::min(kPieceSize, block.size() - offset);
        piece.clear();
        AppendU16(piece, offset);
        AppendU16(piece, length);
        piece.insert(piece.end(), block.begin() + static_cast<std::ptrdiff_t>(offset),
                     block.begin() + static_cast<std::ptrdiff_t>(offset + length));
        CRequestPacket packet;
        if (!Send(packet, address, kBlockPieceWriteCode, piece)) {
            return false;
        }
        // A failed piece fails at once under the piece code; no end packet is sent.
        if (packet.GetResultCode() != 0) {
            return Fail(ExecutionErrorText(packet.GetResultCode()), kBlockPieceWriteCode);
        }
    }
    const uint8_t blockCode = kBlockWriteCode;
    CRequestPacket end;
    if (!Send(end, address, kBlockWriteEndCode, {&blockCode, 1})) {
        return false;
    }
    // The end packet's result byte is judged by ExecuteCommand, so it may be a warning.
    result = end.GetResultCode();
    return true;
}

// A start packet naming code 78 returns the total length; pieces are then requested like
// WriteBlock's and copied into buffer_ at their offsets.
bool CCommandProcessor::ReadBlock(int32_t address, uint32_t& length) {
    const uint8_t blockCode = kBlockReadCode;
    CRequestPacket start;
    if (!Send(start, address, kBlockReadStartCode, {&blockCode, 1})) {
        return false;
    }
    if (start.GetResultCode() != 0) {
        return Fail(ExecutionErrorText(start.GetResultCode()), kBlockReadStartCode);
    }
    uint16_t total = 0;
    // A block longer than the buffer could not be handed on whole.
    if (!start.GetAnswer().ReadU16(total) || total > kBufferSize) {
        return Fail(kBadAnswer, kBlockReadStartCode);
    }
    std::vector<uint8_t> request;
    for (size_t offset = 0; offset < total; offset += kPieceSize) {
        const size_t pieceLength = std::min(kPieceSize, total - offset);
        request.clear();
        AppendU16(request, offset);
        AppendU16(request, pieceLength);
        CRequestPacket piece;
        if (!Send(piece, address, kBlockPieceReadCode, request)) {
            return false;
        }
        if (piece.GetResultCode() != 0) {
            return Fail(ExecutionErrorText(piece.GetResultCode()), kBlockPieceReadCode);
        }
        // The piece's offset and length as the device repeats them are not used.
        CByteBuffer& answer = piece.GetAnswer();
        if (!answer.Skip(4)) {
            return Fail(kBadAnswer, kBlockPieceReadCode);
        }
        // Bytes beyond the piece length are ignored.
        if (answer.GetRemaining() < pieceLength) {
            return Fail("Недостаточно данных", kBlockPieceReadCode);
        }
        std::copy_n(answer.GetCurrent(), pieceLength,
                    buffer_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    // A total of 0 requests no pieces and yields length 0.
    length = total;
    return true;
}
