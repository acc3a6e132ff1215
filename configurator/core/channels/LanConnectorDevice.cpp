#include "channels/LanConnectorDevice.h"

#include <algorithm>
#include <vector>

#include "protocol/FirmwareBlock.h"
#include "protocol/RequestPacket.h"

bool CLanConnectorDevice::Open(int /*deviceId*/) {
    CLanServerClient* client = client_;
    if (client == nullptr || !client->IsConnected()) {
        SetError("Необходимо установить соединение с сервером ПЦН");
        return false;
    }
    return true;
}

bool CLanConnectorDevice::Transact(CRequestPacket* packet) {
    CLanServerClient* client = client_;
    if (packet == nullptr || client == nullptr) {
        return false;
    }
    const CByteBuffer& payload = packet->GetPayload();
    if (payload.GetLength() < 3) {
        return false;
    }
    const uint8_t* bytes = payload.GetData();
    std::vector<uint8_t> answer(3 + kAnswerBufferSize);
    size_t written = 0;
    int result = client->Transparent(GetDeviceId(), bytes[2], bytes + 3, payload.GetLength() - 3,
                                     answer.data() + 3, kAnswerBufferSize, written);
    if (result != 0) {
        SetError(client->QueryText());
        return false;
    }
    // Same random word and kind as the request, then the device's bytes.
    answer[0] = bytes[0];
    answer[1] = bytes[1];
    answer[2] = bytes[2];
    return packet->SetAnswer(answer.data(), 3 + std::min(written, kAnswerBufferSize));
}

int CLanConnectorDevice::SoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                                     int& blockSize) {
    blockSize = 0;
    if (length <= 1) {
        blockIndex = -1;
        return 0;
    }
    CLanServerClient* client = client_;
    FirmwareRequestView request;
    CByteBuffer body;
    if (client == nullptr || data == nullptr || !ParseFirmwareRequest({data, length}, request) ||
        !AppendFirmwareBlockBody(body, request, blockIndex)) {
        return -2;
    }
    std::vector<uint8_t> output(kAnswerBufferSize);
    size_t written = 0;
    int result = client->Transparent(GetDeviceId(), CRequestPacket::kFirmwareKind, body.GetData(),
                                     body.GetLength(), output.data(), output.size(), written);
    if (result != 0) {
        SetError(client->QueryText());
        return -2;
    }
    CByteBuffer reader = CByteBuffer::View(output.data(), std::min(written, output.size()));
    FirmwareAnswer answer;
    if (!ReadFirmwareAnswer(reader, answer)) {
        return -2;
    }
    blockIndex = answer.blockIndex;
    blockSize = answer.blockSize;
    return answer.result;
}
