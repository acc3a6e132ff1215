// Reassembly of station server packets from fragments in any order and with any headers: a
// packet takes only the fragment after its last, never holds or takes room for more than its
// total, and is complete only with every fragment and exactly its total.
#include "FuzzInput.h"
#include "ServerPacket.h"

using namespace rvc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    CServerPacket packet;
    for (int fragments = 0; fragments < 256 && input.Remaining() > 0; ++fragments) {
        // A fragment header with small numbers, so that fragments of one packet meet.
        const uint32_t type = input.Byte() % 5;
        const uint32_t total = input.Byte();
        const uint32_t count = input.Byte() % 8;
        const uint32_t index = input.Byte() % 8;
        CServerPacket fragment;
        fragment.AssignFragment(type, total, 0, count, index, input.Bytes(input.Byte() % 64));
        const CServerPacket before = packet;
        if (!packet.AppendFragment(fragment)) {
            fuzz::Check(packet.data == before.data && packet.lastIndex == before.lastIndex,
                        "a refused fragment changed the packet");
            packet.Clear();
            continue;
        }
        fuzz::Check(packet.data.size() <= packet.total, "a packet holds more than its total");
        fuzz::Check(packet.data.capacity() <= packet.total,
                    "a packet takes more room than its total");
        if (packet.IsComplete()) {
            fuzz::Check(packet.lastIndex + 1 == packet.count && packet.data.size() == packet.total,
                        "a packet complete without every fragment");
            packet.Clear();
        }
    }
    return 0;
}
