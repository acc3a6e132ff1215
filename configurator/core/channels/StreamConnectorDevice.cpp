#include "channels/StreamConnectorDevice.h"

#include <vector>

#include "protocol/Crc16.h"
#include "protocol/PacketLog.h"
#include "protocol/RequestPacket.h"
#include "protocol/StreamProtocol.h"

std::shared_ptr<CProtocol> CStreamConnectorDevice::GetProtocol() const {
    CLowerDevice* lowerDevice = GetLowerDevice();
    return lowerDevice != nullptr ? lowerDevice->GetProtocol() : nullptr;
}

void CStreamConnectorDevice::BindProtocol(std::shared_ptr<CProtocol> protocol) {
    CLowerDevice* lowerDevice = GetLowerDevice();
    if (protocol && lowerDevice != nullptr) {
        protocol->Attach(lowerDevice);
    }
}

bool CStreamConnectorDevice::Transact(CRequestPacket* packet) {
    auto protocol = std::dynamic_pointer_cast<CIrvakStreamProtocol>(GetProtocol());
    if (packet == nullptr || !protocol) {
        return false;
    }
    const CByteBuffer& payload = packet->GetPayload();
    std::vector<uint8_t> data(CRequestPacket::kHeaderSize + payload.GetLength());
    packet->WriteHeader(data.data());
    if (payload.GetLength() > 0) {
        std::copy(payload.GetData(), payload.GetData() + payload.GetLength(),
                  data.begin() + CRequestPacket::kHeaderSize);
    }
    // One frame carries one packet; a longer one is refused before anything is written.
    if (data.size() + CIrvakLanPacketHelper::kHeaderSize > CIrvakStreamProtocol::kFrameBufferSize) {
        SetError("Пакет слишком длинный для передачи");
        return false;
    }
    CLanPacket request;
    CLanPacket answer;
    if (!request.Assign(CLanPacket::kRequestKind, data.data(), static_cast<long>(data.size()))) {
        SetError("Нет ответа на запрос");
        return false;
    }
    bool hide = PacketCarriesSecret(packet->GetKind(), packet->GetCommandCode());
    uint32_t timeout = packet->GetTimeout() > 0 ? static_cast<uint32_t>(packet->GetTimeout()) : 0;
    if (!protocol->Request(request, answer, timeout, GetTimings().tries, hide)) {
        SetError("Нет ответа на запрос");
        return false;
    }
    const uint8_t* bytes = answer.GetData();
    size_t length = answer.GetDataLength();
    if (length < CRequestPacket::kHeaderSize) {
        SetError("Неверный формат заголовка в ответе");
        return false;
    }
    // The answer's device ID and session word are not compared with the request's.
    uint16_t headerCrc = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
    if (Crc16(bytes, 8, 0) != headerCrc) {
        SetError("Неверная контрольная сумма заголовка");
        return false;
    }
    return packet->SetAnswer(bytes + CRequestPacket::kHeaderSize,
                             length - CRequestPacket::kHeaderSize);
}
