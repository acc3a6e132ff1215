// Frames of the station server protocol as they come off the socket: each frame that parses is
// rebuilt from its packet to the same fragment, and the frames of one packet reassemble to
// exactly its total.
#include <vector>

#include "FuzzInput.h"
#include "ServerFrameCodec.h"

using namespace rvc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    // A small largest frame lets short inputs reach the fragment limits too.
    const size_t largest = input.Byte() % 2 == 0 ? CServerFrameCodec::kLargestFrame
                                                 : CServerFrameCodec::kHeaderSize + 16;
    const CServerFrameCodec codec(largest);
    std::span<const uint8_t> bytes = input.Rest();
    CServerPacket packet;
    std::vector<uint8_t> frame(codec.GetLargestFrame());
    for (int frames = 0; frames < 64 && !bytes.empty(); ++frames) {
        CServerPacket fragment;
        const int length = codec.ParseServerFrame(bytes, fragment);
        if (length <= 0) {
            break;  // more bytes needed, or a bad frame: the receiver drops the connection
        }
        fuzz::Check(static_cast<size_t>(length) <= bytes.size() &&
                        static_cast<size_t>(length) <= codec.GetLargestFrame(),
                    "a frame longer than the bytes or the largest frame");
        fuzz::Check(fragment.total <= codec.GetLargestPacket(),
                    "a frame of a packet above the bound");
        if (fragment.count == 1) {
            const CServerPacket whole(fragment.type, fragment.data);
            size_t built = 0;
            fuzz::Check(codec.BuildServerFrame(whole, 0, frame, built),
                        "a parsed one-fragment packet cannot be rebuilt");
            CServerPacket reparsed;
            fuzz::Check(codec.ParseServerFrame({frame.data(), built}, reparsed) ==
                                static_cast<int>(built) &&
                            reparsed.type == fragment.type && reparsed.data == fragment.data,
                        "a rebuilt frame parses to another fragment");
        }
        if (!packet.AppendFragment(fragment)) {
            packet.Clear();
            packet.AppendFragment(fragment);
        }
        if (packet.IsComplete()) {
            fuzz::Check(packet.data.size() == packet.total, "a complete packet of another size");
            packet.Clear();
        }
        bytes = bytes.subspan(static_cast<size_t>(length));
    }
    return 0;
}
