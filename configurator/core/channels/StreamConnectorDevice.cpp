/*
 * Carries the requests of the byte-stream channels through the protocol attached to the lower
 * device. Transact frames a packet's header and payload, checks that the frame fits, sends it
 * through the stream protocol and checks the answer's header CRC before storing the answer.
 * Firmware requests go to the soft protocol when the kSoftMode flag is set. Otherwise
 * StreamSoftRequest wraps them in a firmware packet sealed with the session key and sends it
 * through Transact. The line loss is checked before each request and after each wait, so its
 * reason replaces the generic error text.
 */
#include "channels/StreamConnectorDevice.h"

#include <vector>

#include "protocol/Crc16.h"
#include "protocol/FirmwareBlock.h"
#include "protocol/PacketLog.h"
#include "protocol/RequestPacket.h"
#include "protocol/SoftProtocol.h"
#include "protocol/StreamProtocol.h"

bool CStreamConnectorDevice::FailOnLineLoss() {
    CLowerDevice* lowerDevice = GetLowerDevice();
    std::string loss = lowerDevice != nullptr ? lowerDevice->GetLineLoss() : std::string();
    if (loss.empty()) {
        return false;
    }
    SetError(std::move(loss));
    return true;
}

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

// A null packet and a protocol that is not the stream protocol both fail with kTextNotSent before
// anything is written.
bool CStreamConnectorDevice::Transact(CRequestPacket* packet) {
    auto protocol = std::dynamic_pointer_cast<CIrvakStreamProtocol>(GetProtocol());
    if (packet == nullptr || !protocol) {
        SetError(kTextNotSent);
        return false;
    }
    if (FailOnLineLoss()) {
        return false;
    }
    // The frame's data is the header and the payload; a payload the connector left unscrambled
    // is scrambled with its key as the frame is built, in the same pass.
    const CByteBuffer& payload = packet->GetPayload();
    uint8_t header[CRequestPacket::kHeaderSize];
    packet->WriteHeader(header);
    FrameData request;
    request.kind = CLanPacket::kRequestKind;
    request.head = header;
    request.body = {payload.GetData(), payload.GetLength()};
    request.bodyKey = packet->GetFramingKey();
    // One frame carries one packet; a longer one is refused before anything is written.
    if (request.GetLength() + CIrvakLanPacketHelper::kHeaderSize >
        CIrvakStreamProtocol::kFrameBufferSize) {
        SetError("Пакет слишком длинный для передачи");
        return false;
    }
    CLanPacket answer;
    // The hide flag comes from the packet's kind and command code and is passed on to Request.
    bool hide = PacketCarriesSecret(packet->GetKind(), packet->GetCommandCode());
    // A zero or negative packet time-out is passed as 0.
    uint32_t timeout = packet->GetTimeout() > 0 ? static_cast<uint32_t>(packet->GetTimeout()) : 0;
    if (!protocol->Request(request, answer, timeout, GetTimings().tries, hide)) {
        // A line lost meanwhile ended the wait: its reason is the one to tell.
        if (!FailOnLineLoss()) {
            SetError("Нет ответа на запрос");
        }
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
    // The CRC covers header bytes 0–7 with a start value of 0. It is compared with bytes 8–9 read
    // low byte first; for example, 0x34 then 0x12 gives 0x1234.
    if (Crc16(bytes, 8, 0) != headerCrc) {
        SetError("Неверная контрольная сумма заголовка");
        return false;
    }
    // Only the bytes after the header become the answer; SetAnswer refusing them gives
    // kTextAnswerNotKept.
    if (!packet->SetAnswer(bytes + CRequestPacket::kHeaderSize,
                           length - CRequestPacket::kHeaderSize)) {
        SetError(kTextAnswerNotKept);
        return false;
    }
    return true;
}

int CStreamConnectorDevice::SoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                                        int& blockSize) {
    if ((GetFlags() & kSoftMode) == 0) {
        return StreamSoftRequest(data, length, blockIndex, blockSize);
    }
    // The soft protocol reports no block, so the outputs are reset to -1 and 0 before any early
    // return.
    blockIndex = -1;
    blockSize = 0;
    auto protocol = std::dynamic_pointer_cast<CIrvakSoftProtocol>(GetProtocol());
    if (!protocol || FailOnLineLoss()) {
        return -1;
    }
    // A static byte gives Exchange a valid address when data is null. A length of 0 waits
    // softFinalAnswerMs instead of softAnswerMs.
    static const uint8_t kNothing = 0;
    return protocol->Exchange(
        data != nullptr ? data : &kNothing, length,
        length > 0 ? GetTimings().softAnswerMs : GetTimings().softFinalAnswerMs);
}

bool CStreamConnectorDevice::SoftSync(uint32_t milliseconds) {
    if ((GetFlags() & kSoftMode) == 0) {
        return true;
    }
    auto protocol = std::dynamic_pointer_cast<CIrvakSoftProtocol>(GetProtocol());
    // The answer byte is read only after Wait succeeded and the line is still there.
    if (!protocol || FailOnLineLoss() || !protocol->Wait(milliseconds)) {
        return false;
    }
    // A line lost meanwhile also ends the wait.
    return !FailOnLineLoss() && protocol->GetAnswerByte(0) == CIrvakSoftProtocol::kReady;
}

int CStreamConnectorDevice::StreamSoftRequest(const uint8_t* data, size_t length, int& blockIndex,
                                              int& blockSize) {
    blockSize = 0;
    // With a length of 0 or 1, blockIndex is -1, blockSize 0 and the answer 0, and nothing is
    // parsed or sent.
    if (length <= 1) {
        blockIndex = -1;
        return 0;
    }
    FirmwareRequestView request;
    // A null or unparsable request gives -2. So do a body that cannot be built, a failed Transact
    // and a bad answer.
    if (data == nullptr || !ParseFirmwareRequest({data, length}, request)) {
        return -2;
    }
    const uint32_t sessionKey = GetSessionKey();
    CRequestPacket packet;
    packet.Init(CRequestPacket::kFirmwareKind, static_cast<int>(GetTimings().firmwareAnswerMs));
    packet.SetHeader(static_cast<uint32_t>(GetDeviceId()), 0);
    if (!AppendFirmwareBlockBody(packet.GetPayload(), request, blockIndex)) {
        return -2;
    }
    packet.SealPayload(sessionKey);
    if (!Transact(&packet)) {
        return -2;
    }
    // The answer is unscrambled with the same session key before its CRC is checked and its fields
    // are read.
    packet.UnscrambleAnswer(sessionKey);
    CByteBuffer& reader = packet.GetAnswer();
    uint16_t randomWord = 0;
    uint8_t kind = 0;  // not compared
    FirmwareAnswer answer;
    // The answer is read in order: a random word, a kind byte, then the firmware answer. The
    // random word and kind are read only to move past them.
    if (!packet.CheckAnswerCrc() || !reader.ReadU16(randomWord) || !reader.ReadByte(kind) ||
        !ReadFirmwareAnswer(reader, answer)) {
        return -2;
    }
    blockIndex = answer.blockIndex;
    blockSize = answer.blockSize;
    return answer.result;
}
