/*
 * The LAN channel sends each request as the server's transparent request instead of writing to a
 * device. Open checks the server connection and resets the client's cancel state, and WakeForStop
 * cancels from another thread. Transact sends the payload after its first three bytes and rebuilds
 * the answer with those three bytes in front; SoftRequest builds a firmware block body and reads
 * block index, size and result from the answer. Failures leave text for the user through SetError.
 */
#include "channels/LanConnectorDevice.h"

#include <algorithm>
#include <vector>

#include "protocol/FirmwareBlock.h"
#include "protocol/RequestPacket.h"

namespace {

constexpr const char* kTextNoServer = "Необходимо установить соединение с сервером ПЦН";

}  // namespace

bool CLanConnectorDevice::Open(int /*deviceId*/) {
    // Read once into a local, so the client checked is the client used even if SetServerClient
    // runs meanwhile.
    CLanServerClient* client = client_;
    if (client == nullptr || !client->IsConnected()) {
        SetError(kTextNoServer);
        return false;
    }
    // A cancel the last job left behind must not end this job's requests; a stop that came
    // before it was forgotten must, even before a request starts.
    client->KeepTransparent();
    // After KeepTransparent, so this job's own stop is not forgotten with the old cancel.
    if (IsStopped()) {
        client->CancelTransparent();
    }
    return true;
}

void CLanConnectorDevice::WakeForStop() {
    if (CLanServerClient* client = client_) {
        client->CancelTransparent();
    }
}

void CLanConnectorDevice::SetServerFailure(CLanServerClient& client, int result) {
    // The library leaves no text when it has no session for the request, or when the request
    // failed before it reached the server.
    std::string text = client.QueryText();
    // Without library text, the words depend on whether the connection still stands.
    if (text.empty()) {
        text = client.IsConnected()
                   ? "Сервер ПЦН не выполнил запрос. Код = " + std::to_string(result)
                   : kTextNoServer;
    }
    SetError(std::move(text));
}

bool CLanConnectorDevice::Transact(CRequestPacket* packet) {
    CLanServerClient* client = client_;
    if (client == nullptr) {
        SetError(kTextNoServer);
        return false;
    }
    const CByteBuffer* payload = packet != nullptr ? &packet->GetPayload() : nullptr;
    // The first two bytes are the random word and the third the kind; a shorter payload cannot be
    // sent or rebuilt.
    if (payload == nullptr || payload->GetLength() < 3) {
        SetError(kTextNotSent);
        return false;
    }
    const uint8_t* bytes = payload->GetData();
    // Three bytes are kept in front for the header, so the server writes the device's bytes from
    // offset 3: 100 bytes written give a 103-byte answer.
    std::vector<uint8_t> answer(3 + kAnswerBufferSize);
    size_t written = 0;
    int result = client->Transparent(GetDeviceId(), bytes[2], bytes + 3, payload->GetLength() - 3,
                                     answer.data() + 3, kAnswerBufferSize, written);
    if (result != 0) {
        SetServerFailure(*client, result);
        return false;
    }
    // Same random word and kind as the request, then the device's bytes.
    answer[0] = bytes[0];
    answer[1] = bytes[1];
    answer[2] = bytes[2];
    // Capped at the buffer size in case the client reports more than fitted.
    if (!packet->SetAnswer(answer.data(), 3 + std::min(written, kAnswerBufferSize))) {
        SetError(kTextAnswerNotKept);
        return false;
    }
    return true;
}

int CLanConnectorDevice::SoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                                     int& blockSize) {
    // Zeroed first, so every failing path leaves no block size.
    blockSize = 0;
    // Nothing to send: a request of one byte or none answers 0 with block index -1.
    if (length <= 1) {
        blockIndex = -1;
        return 0;
    }
    CLanServerClient* client = client_;
    FirmwareRequestView request;
    CByteBuffer body;
    // Any fault before sending, no client, no data, an unparsed request or a body that cannot be
    // built, answers -2.
    if (client == nullptr || data == nullptr || !ParseFirmwareRequest({data, length}, request) ||
        !AppendFirmwareBlockBody(body, request, blockIndex)) {
        return -2;
    }
    std::vector<uint8_t> output(kAnswerBufferSize);
    size_t written = 0;
    int result = client->Transparent(GetDeviceId(), CRequestPacket::kFirmwareKind, body.GetData(),
                                     body.GetLength(), output.data(), output.size(), written);
    if (result != 0) {
        SetServerFailure(*client, result);
        return -2;
    }
    // Capped like Transact's answer.
    CByteBuffer reader = CByteBuffer::View(output.data(), std::min(written, output.size()));
    FirmwareAnswer answer;
    if (!ReadFirmwareAnswer(reader, answer)) {
        return -2;
    }
    blockIndex = answer.blockIndex;
    blockSize = answer.blockSize;
    // The firmware answer's own result code, not the server's.
    return answer.result;
}
