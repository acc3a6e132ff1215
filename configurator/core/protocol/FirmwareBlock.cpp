/*
 * Packs and unpacks the firmware request data of stream mode, turns a parsed request into a
 * kind-10 packet body and reads the device's answer. ParseFirmwareRequest undoes
 * BuildFirmwareRequest, its view pointing into the caller's bytes, and AppendFirmwareBlockBody
 * writes that view out.
 */
#include "protocol/FirmwareBlock.h"

#include "protocol/ProtocolConstants.h"
#include "protocol/Whitening.h"

namespace {

constexpr uint8_t kHeaderBlockFlag = 0;
constexpr uint8_t kBodyBlockFlag = 1;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> BuildFirmwareRequest(uint32_t blockNumber, std::span<const uint8_t> data) {
    CByteBuffer request;
    request.AppendU32(blockNumber);
    request.AppendU32(static_cast<uint32_t>(data.size()));
    request.AppendBytes(data.data(), data.size());
    return {request.GetData(), request.GetData() + request.GetLength()};
}

bool ParseFirmwareRequest(std::span<const uint8_t> bytes, FirmwareRequestView& request) {
    if (bytes.size() < kFirmwareRequestHeaderSize) {
        return false;
    }
    const uint32_t length = ReadU32(bytes.data() + 4);
    // The subtraction cannot wrap once the header fits; bytes past the announced length are
    // ignored, so 138 bytes announcing 128 give a 128-byte view.
    if (length > bytes.size() - kFirmwareRequestHeaderSize) {
        return false;
    }
    request.blockNumber = ReadU32(bytes.data());
    request.data = bytes.subspan(kFirmwareRequestHeaderSize, length);
    return true;
}

bool AppendFirmwareBlockBody(CByteBuffer& payload, const FirmwareRequestView& request,
                             int blockIndex) {
    if (request.blockNumber == kFirmwareHeaderBlockNumber && blockIndex == 0) {
        // A copy, since the view's bytes are read-only.
        std::vector<uint8_t> header(request.data.begin(), request.data.end());
        ApplyWhitening(header, kFirmwareHeaderSeed);
        return payload.AppendByte(kHeaderBlockFlag) &&
               payload.AppendBytes(header.data(), header.size());
    }
    return payload.AppendByte(kBodyBlockFlag) &&
           payload.AppendU16(static_cast<uint16_t>(blockIndex)) &&
           payload.AppendBytes(request.data.data(), request.data.size());
}

bool ReadFirmwareAnswer(CByteBuffer& reader, FirmwareAnswer& answer) {
    uint8_t result = 0;
    if (!reader.ReadByte(result)) {
        return false;
    }
    // Reset only after the result byte, so a false return leaves the caller's answer untouched.
    answer = FirmwareAnswer{};
    answer.result = result;
    uint16_t value = 0;
    // The size is read only after an index, so a three-byte answer gives an index but no size.
    if (reader.ReadU16(value)) {
        answer.blockIndex = value;
        if (reader.ReadU16(value)) {
            answer.blockSize = value;
        }
    }
    return true;
}
