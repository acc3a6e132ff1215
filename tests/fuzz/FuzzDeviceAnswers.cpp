// Device answers as the connector reads them: an answer to a command (unscrambled, its CRC
// checked, its address, command and result bytes parsed, its data read), the answer to a
// firmware block, a firmware request, and the boot loader's acknowledgements.
#include <vector>

#include "FuzzInput.h"
#include "base/ByteBuffer.h"
#include "protocol/FirmwareBlock.h"
#include "protocol/RequestPacket.h"
#include "protocol/SoftProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const int address = static_cast<int8_t>(input.Byte());  // negative: no address byte
    const int code = input.Byte();
    const uint32_t key = input.Word() | static_cast<uint32_t>(input.Word()) << 16;
    const std::span<const uint8_t> answer = input.Rest();

    CRequestPacket packet;
    packet.InitCommand(address < 0 ? -1 : address, code, 1000, 1);
    if (packet.SetAnswer(answer.data(), answer.size())) {
        packet.UnscrambleAnswer(key);
        if (packet.CheckAnswerCrc() && packet.ParseResult()) {
            CByteBuffer& reader = packet.GetAnswer();
            uint32_t word = 0;
            while (reader.ReadU32(word)) {
            }
            uint8_t byte = 0;
            while (reader.ReadByte(byte)) {
            }
        }
    }

    CByteBuffer firmwareAnswer = CByteBuffer::View(answer.data(), answer.size());
    FirmwareAnswer read;
    ReadFirmwareAnswer(firmwareAnswer, read);

    FirmwareRequestView request;
    if (ParseFirmwareRequest(answer, request)) {
        fuzz::Check(request.data.size() + kFirmwareRequestHeaderSize <= answer.size(),
                    "a firmware request reaches past its bytes");
        CByteBuffer body;
        AppendFirmwareBlockBody(body, request, static_cast<int>(request.blockNumber % 0x10000) - 2);
    }

    static CIrvakSoftProtocol soft;
    soft.Reset();
    for (size_t at = 0; at < answer.size(); ++at) {
        soft.OnData(answer.data() + at, 1);
    }
    return 0;
}
