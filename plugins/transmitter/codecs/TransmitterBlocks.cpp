#include "transmitter/codecs/TransmitterBlocks.h"

#include <algorithm>
#include <string>

#include "base/Cp1251.h"

namespace SpiCodecs {

namespace {

constexpr size_t kPasswordChars = 8;

}  // namespace

size_t GetPasswordBlockSize(PasswordBlock block) {
    return block == PasswordBlock::k141 ? 24 : 8;
}

bool EncodePassword(PasswordBlock block, std::string_view password, std::span<uint8_t> buffer,
                    uint32_t* length) {
    size_t size = GetPasswordBlockSize(block);
    if (buffer.size() < size) {
        return false;
    }
    std::fill_n(buffer.begin(), size, 0);
    size_t offset = 0;
    if (block == PasswordBlock::k141) {
        buffer[0] = kBlockMarker;
        offset = 1;
    }
    std::string bytes = Utf8ToCp1251(password);
    bytes.resize(kPasswordChars, ' ');
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
    if (length != nullptr) {
        *length = static_cast<uint32_t>(size);
    }
    return true;
}

bool EncodeSim(const CParameterAccess& params, SimBlock block, std::span<uint8_t> buffer,
               uint32_t* length, std::string_view defaultPin) {
    return EncodeBlock(GetLayout(block), params, buffer, length, {.defaultSimPin = defaultPin});
}

void DecodeSim(CParameterAccess& params, SimBlock block, std::span<const uint8_t> answer,
               uint32_t* length) {
    DecodeBlock(GetLayout(block), params, answer, length);
}

bool EncodeTcpIp(const CParameterAccess& params, TcpIpBlock block, std::span<uint8_t> buffer,
                 uint32_t* length) {
    return EncodeBlock(GetLayout(block), params, buffer, length);
}

void DecodeTcpIp(CParameterAccess& params, TcpIpBlock block, std::span<const uint8_t> answer,
                 uint32_t* length) {
    DecodeBlock(GetLayout(block), params, answer, length);
}

bool EncodeSms(const CParameterAccess& params, SmsBlock block, std::span<uint8_t> buffer,
               uint32_t* length) {
    return EncodeBlock(GetLayout(block), params, buffer, length);
}

void DecodeSms(CParameterAccess& params, SmsBlock block, std::span<const uint8_t> answer,
               uint32_t* length) {
    DecodeBlock(GetLayout(block), params, answer, length);
}

bool EncodeData(const CParameterAccess& params, DataBlock block, std::span<uint8_t> buffer,
                uint32_t* length) {
    return EncodeBlock(GetLayout(block), params, buffer, length);
}

void DecodeData(CParameterAccess& params, DataBlock block, std::span<const uint8_t> answer,
                uint32_t* length) {
    DecodeBlock(GetLayout(block), params, answer, length);
}

bool EncodeVoice(const CParameterAccess& params, VoiceBlock block, std::span<uint8_t> buffer,
                 uint32_t* length) {
    return EncodeBlock(GetLayout(block), params, buffer, length);
}

void DecodeVoice(CParameterAccess& params, VoiceBlock block, std::span<const uint8_t> answer,
                 uint32_t* length) {
    DecodeBlock(GetLayout(block), params, answer, length);
}

bool EncodeDtmfGsm(const CParameterAccess& params, std::span<uint8_t> buffer, uint32_t* length) {
    return EncodeBlock(GetDtmfGsmLayout(), params, buffer, length);
}

void DecodeDtmfGsm(CParameterAccess& params, std::span<const uint8_t> answer, uint32_t* length) {
    DecodeBlock(GetDtmfGsmLayout(), params, answer, length);
}

bool EncodeDtmfPstn(const CParameterAccess& params, std::span<uint8_t> buffer, uint32_t* length) {
    return EncodeBlock(GetDtmfPstnLayout(), params, buffer, length);
}

void DecodeDtmfPstn(CParameterAccess& params, std::span<const uint8_t> answer, uint32_t* length) {
    DecodeBlock(GetDtmfPstnLayout(), params, answer, length);
}

bool EncodeEthernet(const CParameterAccess& params, int channelBit, std::span<uint8_t> buffer,
                    uint32_t* length) {
    return EncodeBlock(GetEthernetLayout(channelBit), params, buffer, length);
}

void DecodeEthernet(CParameterAccess& params, int channelBit, std::span<const uint8_t> answer,
                    uint32_t* length) {
    DecodeBlock(GetEthernetLayout(channelBit), params, answer, length);
}

bool EncodePstnLine(const CParameterAccess& params, int channelBit, std::span<uint8_t> buffer,
                    uint32_t* length) {
    return EncodeBlock(GetPstnLineLayout(channelBit), params, buffer, length);
}

void DecodePstnLine(CParameterAccess& params, int channelBit, std::span<const uint8_t> answer,
                    uint32_t* length) {
    DecodeBlock(GetPstnLineLayout(channelBit), params, answer, length);
}

bool EncodeInterface(const CParameterAccess& params, std::span<uint8_t> buffer, uint32_t* length) {
    return EncodeBlock(GetInterfaceLayout(), params, buffer, length);
}

void DecodeInterface(CParameterAccess& params, std::span<const uint8_t> answer, uint32_t* length) {
    DecodeBlock(GetInterfaceLayout(), params, answer, length);
}

bool EncodePvInterface(const CParameterAccess& params, std::span<uint8_t> buffer,
                       uint32_t* length) {
    return EncodeBlock(GetPvInterfaceLayout(), params, buffer, length);
}

void DecodePvInterface(CParameterAccess& params, std::span<const uint8_t> answer,
                       uint32_t* length) {
    DecodeBlock(GetPvInterfaceLayout(), params, answer, length);
}

bool EncodeConnectionTimes(const CParameterAccess& params, std::span<uint8_t> buffer,
                           uint32_t* length) {
    return EncodeBlock(GetConnectionTimesLayout(), params, buffer, length);
}

void DecodeConnectionTimes(CParameterAccess& params, std::span<const uint8_t> answer,
                           uint32_t* length) {
    DecodeBlock(GetConnectionTimesLayout(), params, answer, length);
}

bool EncodeTransit(const CParameterAccess& params, std::span<uint8_t> buffer, uint32_t* length) {
    return EncodeBlock(GetTransitLayout(), params, buffer, length);
}

void DecodeTransit(CParameterAccess& params, std::span<const uint8_t> answer, uint32_t* length) {
    DecodeBlock(GetTransitLayout(), params, answer, length);
}

}  // namespace SpiCodecs
