/*
 * Runs a job's connection through its channel: opening (with or without an authentication
 * exchange), firmware blocks, request packets and closing. It posts a progress line before each
 * step and a success or failure line after it. Open and OpenForFirmware need a channel and a
 * device id other than -1, and a successful Close sets the id back to -1. The session key drawn
 * during authentication is kept here and on the channel, and it seals later packets unless the
 * channel carries plain payloads. Payload dumps go to a deferred log, which is flushed on close
 * and on destruction.
 */
#include "protocol/Connector.h"

#include <sys/random.h>

#include <cerrno>
#include <random>
#include <utility>

#include "base/SystemErrors.h"
#include "link/ConnectorDevice.h"
#include "protocol/PacketLog.h"
#include "protocol/ProtocolConstants.h"
#include "protocol/RequestPacket.h"

namespace {

constexpr const char* kOk = " - OK";
constexpr const char* kTextCannotOpen = "Невозможно открыть порт соединения";

// Clears a channel's error text before one of its operations, so that a failure never shows
// the reason of an earlier one.
CConnectorDevice& Fresh(CConnectorDevice& channel) {
    channel.SetError({});
    return channel;
}

// The reason of a failed channel operation: the channel's own, or `general` when it gave none.
std::string FailureOf(const CConnectorDevice& channel, const char* general) {
    std::string text = channel.GetErrorText();
    return text.empty() ? std::string(general) : text;
}

// Bytes of a payload before the data of a command: random word, kind, address, code.
size_t CommandPrefixLength(const CRequestPacket& packet) {
    if (packet.GetKind() != CRequestPacket::kCommandKind) {
        // A non-command payload starts with the two-byte random word and the kind byte; a command
        // adds its code, plus its address when that is 0 or more, giving 4 or 5.
        return 3;
    }
    return packet.GetAddress() >= 0 ? 5 : 4;
}

}  // namespace

static_assert(kSessionKeyBits == 8 * sizeof(uint32_t), "the session key fills its field");

uint32_t DrawSystemRandom() {
    uint32_t value = 0;
    ssize_t n;
    do {
        n = ::getrandom(&value, sizeof(value), 0);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof(value))) {
        return value;
    }
    std::random_device device;  // reads the same source by other means
    return device();
}

CConnector::CConnector() : random_(DrawSystemRandom) {
    log_.Open(kLogName);
    log_.Write("------------ Open ---------------");
}

void CConnector::SetChannel(CConnectorDevice* channel) {
    channel_ = channel;
    if (channel != nullptr) {
        // The channel shares the connector's stop flag, so its waits see a stop set through
        // SetStop.
        channel->SetStopFlag(stop_);
    }
}

void CConnector::SetStop(bool stop) {
    *stop_ = stop;
    // A poster waiting for the dialog to make room goes on at once.
    messages_.WakePosters();
    CConnectorDevice* channel = channel_;
    // Only a stop wakes the channel; clearing the flag leaves a running wait alone.
    if (stop && channel != nullptr) {
        channel->WakeForStop();
    }
}

CConnector::~CConnector() {
    logLines_.Flush();
    log_.Close();
}

void CConnector::LogSystemError(std::string_view what, int error) {
    LogFailure(what, SystemErrorLogText(error));
}

void CConnector::LogFailure(std::string_view what, std::string_view ownText) {
    log_.Write(std::string(what) + ": " + std::string(ownText));
}

void CConnector::SetRandomSource(RandomSource source) {
    std::lock_guard<std::mutex> lock(randomLock_);
    // An empty source brings back the system source rather than leaving random_ empty.
    random_ = source ? std::move(source) : RandomSource(DrawSystemRandom);
}

uint32_t CConnector::NextRandom() {
    std::lock_guard<std::mutex> lock(randomLock_);
    return random_();
}

std::string CConnector::DescribeChannel(const std::string& sectionName) {
    static const std::pair<const char*, const char*> kDescriptions[] = {
        {CConnectorDevice::kPortSection, "Соединение через адаптер"},
        {CConnectorDevice::kLanSection, "Соединение через TCP/IP сервера ПЦН"},
        {CConnectorDevice::kModemSection, "Соединение через канал DATA"},
        {CConnectorDevice::kUsbSection, "Соединение через канал USB"},
        {CConnectorDevice::kNetSection, "Соединение через канал TCP/IP"},
    };
    for (const auto& [section, description] : kDescriptions) {
        if (sectionName == section) {
            return description;
        }
    }
    // An unknown section gives an empty description, so the progress line shows empty parentheses.
    return "";
}

std::string CConnector::FormatPayloadLine(const CDeferredLog::Record& record) {
    return record.title + "\r\n" +
           DumpForLog(record.bytes.data(), record.length, record.bytes.size());
}

void CConnector::LogPayload(const char* title, const uint8_t* bytes, size_t length, size_t shown) {
    logLines_.Add(title, bytes, length, shown);
}

bool CConnector::Open() {
    CConnectorDevice* channel = channel_;
    int deviceId = deviceId_;
    if (channel == nullptr || deviceId == -1) {
        return false;
    }
    channel->SetDeviceId(deviceId);
    *stop_ = false;
    PostProgress("Открытие соединения (" + DescribeChannel(channel->GetSectionName()) + ") ...",
                 -1);
    if (!Fresh(*channel).Open(deviceId)) {
        // A failed open posts its failure and returns without Close, so no closing lines follow.
        PostResult(FailureOf(*channel, kTextCannotOpen), -1, true);
        return false;
    }
    if (channel->GetFlags() & CConnectorDevice::kNoAuthentication) {
        PostResult(kOk, -1, false);
        return true;
    }

    CRequestPacket packet;
    packet.Init(CRequestPacket::kAuthenticationKind, timeoutMs_,
                static_cast<uint16_t>(NextRandom() & 0x7FFF));
    packet.SetHeader(static_cast<uint32_t>(deviceId), sessionWord_);
    // A fresh random session key travels in the payload sealed with the password key, and the
    // answer is then unscrambled with that new key.
    uint32_t sessionKey = NextRandom();
    packet.GetPayload().AppendU32(sessionKey);
    packet.SealPayload(passwordKey_);

    std::string failure;
    if (!Fresh(*channel).Transact(&packet)) {
        failure = FailureOf(*channel, CConnectorDevice::kTextNotSent);
    } else {
        // An answer of four bytes or fewer is refused before any unscrambling.
        if (packet.GetAnswerBytes().size() <= 4) {
            failure = "Неверный формат ответа";
        } else {
            packet.UnscrambleAnswer(sessionKey);
            sessionKey_ = sessionKey;
            channel->SetSessionKey(sessionKey);
            if (!packet.CheckAnswerCrc()) {
                failure = "Неверная контрольная сумма пакета аутентификации";
            }
        }
    }
    if (failure.empty()) {
        PostResult(kOk, -1, false);
        return true;
    }
    PostResult(failure, -1, true);
    // Any authentication failure closes the opened channel, which also posts the closing lines and
    // resets the device id.
    Close();
    return false;
}

bool CConnector::OpenForFirmware() {
    CConnectorDevice* channel = channel_;
    int deviceId = deviceId_;
    if (channel == nullptr || deviceId == -1) {
        return false;
    }
    *stop_ = false;
    SetFirmwareProgress(0, 0);
    channel->SetDeviceId(deviceId);
    if ((channel->GetFlags() & CConnectorDevice::kSoftMode) == 0) {
        return Open();  // kind-10 blocks travel in an authenticated session
    }
    PostProgress("Открытие соединения (" + DescribeChannel(channel->GetSectionName()) + ") ...",
                 -1);
    if (!Fresh(*channel).OpenForFirmware(deviceId)) {
        // The channel's reason follows, when it gave one (a missing setting, say).
        const std::string reason = channel->GetErrorText();
        PostResult(reason.empty() ? kTextCannotOpen : std::string(kTextCannotOpen) + ": " + reason,
                   -1, true);
        return false;
    }
    PostResult(kOk, -1, false);
    return true;
}

int CConnector::SoftRequest(const uint8_t* data, size_t length, int& blockIndex, int& blockSize) {
    CConnectorDevice* channel = channel_;
    if (channel == nullptr || deviceId_ == -1) {
        // Without a channel or a device id, nothing is sent and -3 is returned.
        return -3;
    }
    // One line per block: written in batches, the rest when the connection closes.
    CDeferredLogScope lines(logLines_, true);
    if (length > 0 && data != nullptr) {
        LogPayload("Soft Data SEND:", data, length, length);
    }
    return channel->SoftRequest(data, length, blockIndex, blockSize);
}

bool CConnector::Transact(CRequestPacket* packet) {
    CConnectorDevice* channel = channel_;
    int deviceId = deviceId_;
    if (channel == nullptr || deviceId == -1 || packet == nullptr) {
        return false;
    }
    const int code = packet->GetCommandCode();
    packet->SetHeader(static_cast<uint32_t>(deviceId), sessionWord_);
    CDeferredLogScope lines(logLines_);

    CByteBuffer& payload = packet->GetPayload();
    const bool secret = PacketCarriesSecret(packet->GetKind(), code);
    const size_t prefix = CommandPrefixLength(*packet);
    // Logged before sealing, so the log shows the plain payload; a packet that carries a secret
    // shows only its prefix.
    LogPayload("Data SEND:", payload.GetData(), payload.GetLength(),
               secret ? prefix : payload.GetLength());

    const bool plain = (channel->GetFlags() & CConnectorDevice::kPlainPayload) != 0;
    // Plain-payload channels skip sealing; otherwise the payload is sealed either here or inside
    // the channel's framing, never both.
    if (!plain && channel->SealsWhileFraming()) {
        packet->SealPayloadWhileFraming(sessionKey_);
    } else if (!plain) {
        packet->SealPayload(sessionKey_);
    }
    if (!Fresh(*channel).Transact(packet)) {
        PostResult(FailureOf(*channel, CConnectorDevice::kTextNotSent), code, true);
        return false;
    }

    std::vector<uint8_t>& answer = packet->GetAnswerBytes();
    auto fail = [&](const char* text) {
        PostResult(text, code, true);
        return false;
    };
    if (answer.size() <= 4) {
        return fail("Неверный формат ответа");
    }
    // Plain-payload channels skip both unscrambling and the CRC check.
    if (!plain) {
        packet->UnscrambleAnswer(sessionKey_);
    }
    // The answer's prefix is one byte longer than the request's: the result byte.
    LogPayload("Data RECV:", answer.data(), answer.size(), secret ? prefix + 1 : answer.size());
    if (!plain && !packet->CheckAnswerCrc()) {
        return fail("Неверная контрольная сумма пакета");
    }
    CByteBuffer& reader = packet->GetAnswer();
    uint16_t randomWord = 0;
    if (!reader.ReadU16(randomWord)) {
        return fail("Неверный формат пакета (шум)");
    }
    uint8_t kind = 0;
    if (!reader.ReadByte(kind)) {
        return fail("Неверный формат пакета (запрос)");
    }
    // An answer whose kind byte differs from the request's is refused before its result is parsed.
    if (kind != static_cast<uint8_t>(packet->GetKind())) {
        return fail("Код ответа не совпадает с кодом запроса");
    }
    if (!packet->ParseResult()) {
        return fail("Неудачная обработка результата");
    }
    return true;
}

bool CConnector::Close() {
    // Deferred lines are written first, so the block dumps come before the closing entry in the
    // log.
    logLines_.Flush();
    CConnectorDevice* channel = channel_;
    if (channel == nullptr) {
        return false;
    }
    PostProgress("Закрытие соединения ...", -1);
    if (!Fresh(*channel).Close()) {
        PostResult(FailureOf(*channel, "Невозможно закрыть соединение"), -1, true);
        return false;
    }
    PostResult(kOk, -1, false);
    // The id is reset only after a successful close; a failed close leaves it set.
    deviceId_ = -1;
    return true;
}

void CConnector::PostProgress(std::string text, int code) {
    // Post may wait until the message dialog has room; SetStop wakes such a poster.
    messages_.Post(ConnectorMessage{code, std::move(text), ConnectorMessage::kProgress});
}

void CConnector::PostResult(std::string text, int code, bool failed) {
    messages_.Post(ConnectorMessage{
        code, std::move(text), failed ? ConnectorMessage::kFailure : ConnectorMessage::kSuccess});
}
