/*
 * Builds a request's payload and header and checks the device's answer. Init or InitCommand resets
 * the packet and starts the payload, SetHeader fixes the header CRC, and a Seal call appends the
 * payload CRC; on the answer side SetAnswer copies the bytes, CheckAnswerCrc cuts the CRC off the
 * reader, and ParseResult reads on from there.
 */
#include "protocol/RequestPacket.h"

#include <new>
#include <random>

#include "protocol/Crc16.h"
#include "protocol/Scrambler.h"

uint16_t CRequestPacket::DrawRandomWord() {
    // One generator per thread, seeded once from random_device, so concurrent callers share no
    // generator state.
    thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<uint16_t>(generator() & 0x7FFF);
}

bool CRequestPacket::Init(int kind, int timeoutMs, uint16_t randomWord) {
    payload_.Clear();
    framingKey_.reset();
    answerBytes_.clear();
    answer_.Clear();
    deviceId_ = 0;
    sessionWord_ = 0;
    headerCrc_ = 0;
    kind_ = kind;
    timeoutMs_ = timeoutMs;
    code_ = 0;
    address_ = -1;
    resultCode_ = 0;
    return payload_.AppendU16(randomWord) && payload_.AppendByte(static_cast<uint8_t>(kind));
}

bool CRequestPacket::InitCommand(int address, int code, int timeoutMs, uint16_t randomWord) {
    if (!Init(kCommandKind, timeoutMs, randomWord)) {
        return false;
    }
    code_ = code;
    address_ = address;
    resultCode_ = 0;
    // A negative address sends no address byte; the cast keeps only the low byte of a larger one.
    if (address >= 0 && !payload_.AppendByte(static_cast<uint8_t>(address))) {
        return false;
    }
    return payload_.AppendByte(static_cast<uint8_t>(code));
}

void CRequestPacket::SetHeader(uint32_t deviceId, uint32_t sessionWord) {
    deviceId_ = deviceId;
    sessionWord_ = sessionWord;
    uint8_t header[kHeaderSize];
    WriteHeader(header);
    // Only bytes 0 to 7 enter the CRC, so the old CRC field that WriteHeader writes does not
    // matter here.
    headerCrc_ = Crc16(header, 8, 0);  // the two words, not the CRC field
}

void CRequestPacket::WriteHeader(uint8_t out[kHeaderSize]) const {
    // Little-endian: a device ID of 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(deviceId_ >> (8 * i));
        out[4 + i] = static_cast<uint8_t>(sessionWord_ >> (8 * i));
    }
    out[8] = static_cast<uint8_t>(headerCrc_);
    out[9] = static_cast<uint8_t>(headerCrc_ >> 8);
}

void CRequestPacket::SealPayload(uint32_t key) {
    payload_.AppendU16(Crc16(payload_.GetData(), payload_.GetLength(), 0));
    std::span<uint8_t> bytes = payload_.MutableBytes();
    ScrambleBytes(static_cast<uint16_t>(bytes.size()), bytes.data(), key);
}

void CRequestPacket::SealPayloadWhileFraming(uint32_t key) {
    // Same CRC as SealPayload; the stored key lets the channel scramble the body while it frames
    // it instead.
    payload_.AppendU16(Crc16(payload_.GetData(), payload_.GetLength(), 0));
    framingKey_ = key;
}

void CRequestPacket::UnscrambleAnswer(uint32_t key) {
    UnscrambleBytes(static_cast<uint16_t>(answerBytes_.size()), answerBytes_.data(), key);
}

bool CRequestPacket::CheckAnswerCrc() {
    if (answerBytes_.size() <= 2) {
        return false;
    }
    const size_t length = answerBytes_.size() - 2;
    // The CRC sits little-endian in the last two bytes: for a 5-byte answer, length is 3 and the
    // CRC is read from bytes 3 and 4.
    const uint16_t stored =
        static_cast<uint16_t>(answerBytes_[length] | answerBytes_[length + 1] << 8);
    if (Crc16(answerBytes_.data(), length, 0) != stored) {
        return false;
    }
    answer_.SetLength(length);
    return true;
}

bool CRequestPacket::SetAnswer(const void* data, size_t length) {
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (bytes == nullptr) {
            length = 0;
        }
        answerBytes_.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rebuilt on every call, since assign may have moved the bytes.
    answer_ = CByteBuffer::View(answerBytes_.data(), answerBytes_.size());
    return true;
}

bool CRequestPacket::ParseResult() {
    uint8_t value = 0;
    if (address_ >= 0) {
        if (!answer_.ReadByte(value) || value != static_cast<uint8_t>(address_)) {
            return false;
        }
    }
    if (!answer_.ReadByte(value) || value != static_cast<uint8_t>(code_)) {
        return false;
    }
    if (!answer_.ReadByte(value)) {
        return false;
    }
    // Set only when all bytes match; on failure the value from Init, 0, stays.
    resultCode_ = value;
    return true;
}
