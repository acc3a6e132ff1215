// Stream frames of the byte-stream channels (COM adapter, modem, USB, TCP): a frame that parses
// is rebuilt to a frame that parses to the same packet, and the stream protocol's reassembly
// takes the bytes in pieces of any size.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "protocol/LanPacketHelper.h"
#include "protocol/StreamProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    const size_t piece = 1 + input.Byte();
    const std::span<const uint8_t> bytes = input.Rest();

    CIrvakLanPacketHelper helper;
    CLanPacket packet;
    const long length = helper.ParseFrame(bytes.data(), bytes.size(), &packet);
    if (length > 0) {
        fuzz::Check(static_cast<size_t>(length) <= bytes.size(), "a frame longer than the bytes");
        std::vector<uint8_t> frame(packet.GetDataLength() + CIrvakLanPacketHelper::kHeaderSize);
        size_t built = 0;
        fuzz::Check(helper.BuildFrame(packet, 0, frame.data(), frame.size(), built),
                    "a parsed packet cannot be framed again");
        CLanPacket again;
        fuzz::Check(helper.ParseFrame(frame.data(), built, &again) == static_cast<long>(built) &&
                        again.GetDataLength() == packet.GetDataLength() &&
                        (packet.IsEmpty() ||
                         std::equal(packet.GetData(), packet.GetData() + packet.GetDataLength(),
                                    again.GetData())),
                    "a rebuilt frame parses to another packet");
    }

    static CIrvakStreamProtocol protocol;
    protocol.Reset();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        protocol.OnData(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    fuzz::Check(protocol.GetBufferedCount() <= CIrvakStreamProtocol::kReceiveBufferSize,
                "the reassembly buffer overflows");
    return 0;
}
