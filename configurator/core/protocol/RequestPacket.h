#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ByteBuffer.h"

// One request to a device and its answer; lives on the caller's stack.
//
// Wire layout as the connector hands it to the channel (little-endian):
//   0  4  device ID
//   4  4  session word (0)
//   8  2  CRC-16 of bytes 0 to 7
//  10  n  payload: random word (16 bits), kind (8 bits), for kind 9 the address byte (only when
//         the address is not -1) and the command code, then the data; the connector appends the
//         CRC-16 of the payload and scrambles it.
class CRequestPacket {
public:
    static constexpr int kAuthenticationKind = 2;
    static constexpr int kCommandKind = 9;
    static constexpr int kFirmwareKind = 10;
    static constexpr size_t kHeaderSize = 10;

    CRequestPacket() = default;
    // The answer reader points into the packet's own copy of the answer: no copies.
    CRequestPacket(const CRequestPacket&) = delete;
    CRequestPacket& operator=(const CRequestPacket&) = delete;

    // Clears both buffers and the header, stores kind and time-out and appends the random word
    // and the kind byte.
    bool Init(int kind, int timeoutMs, uint16_t randomWord = DrawRandomWord());
    // Init with kind 9, then the address byte (when address >= 0) and the code byte. The caller
    // appends the command data to GetPayload().
    bool InitCommand(int address, int code, int timeoutMs, uint16_t randomWord = DrawRandomWord());

    // Sets the two header words and their CRC.
    void SetHeader(uint32_t deviceId, uint32_t sessionWord);
    // The 10 header bytes as they go on the wire.
    void WriteHeader(uint8_t out[kHeaderSize]) const;

    // Appends the CRC-16 of the payload and scrambles the whole payload with the key.
    void SealPayload(uint32_t key);
    // Appends the CRC-16 of the payload and leaves the scrambling with the key to the channel,
    // which does it while it frames the packet: the bytes on the wire are those of SealPayload.
    void SealPayloadWhileFraming(uint32_t key);
    // The key the payload is still to be scrambled with (SealPayloadWhileFraming), or nothing.
    std::optional<uint32_t> GetFramingKey() const { return framingKey_; }

    // Replaces the answer by a copy of the bytes and lays the answer reader over it.
    bool SetAnswer(const void* data, size_t length);
    // Unscrambles the answer bytes in place with the key.
    void UnscrambleAnswer(uint32_t key);
    // True when the answer's last two bytes are the CRC-16 of the bytes before them; they are
    // then cut off the answer reader. An answer of two bytes or less fails.
    bool CheckAnswerCrc();
    // Reads the address byte (addressed packets), the command byte and the result byte from the
    // answer reader; any missing or different byte fails.
    bool ParseResult();

    CByteBuffer& GetPayload() { return payload_; }
    const CByteBuffer& GetPayload() const { return payload_; }
    CByteBuffer& GetAnswer() { return answer_; }
    // The answer bytes, for unscrambling them in place.
    std::vector<uint8_t>& GetAnswerBytes() { return answerBytes_; }

    int GetKind() const { return kind_; }
    uint32_t GetDeviceId() const { return deviceId_; }
    uint32_t GetSessionWord() const { return sessionWord_; }
    uint16_t GetHeaderCrc() const { return headerCrc_; }
    int GetTimeout() const { return timeoutMs_; }
    void SetTimeout(int timeoutMs) { timeoutMs_ = timeoutMs; }
    int GetCommandCode() const { return code_; }
    int GetAddress() const { return address_; }
    int GetResultCode() const { return resultCode_; }

    // A value from 0 to 32767 for the random word that opens every payload.
    static uint16_t DrawRandomWord();

private:
    int kind_ = 0;
    uint32_t deviceId_ = 0;
    uint32_t sessionWord_ = 0;
    uint16_t headerCrc_ = 0;
    CByteBuffer payload_;
    std::optional<uint32_t> framingKey_;
    std::vector<uint8_t> answerBytes_;
    CByteBuffer answer_;
    int timeoutMs_ = 0;
    int code_ = 0;
    int address_ = -1;
    int resultCode_ = 0;
};
