#include "ServerPacket.h"

#include <algorithm>

namespace rvc {

CServerPacket::CServerPacket(uint32_t packetType, std::span<const uint8_t> bytes)
    : type(packetType),
      total(static_cast<uint32_t>(bytes.size())),
      data(bytes.begin(), bytes.end()),
      empty_(false) {}

bool CServerPacket::IsComplete() const {
    return !empty_ && count == lastIndex + 1 && data.size() == total;
}

void CServerPacket::Clear() {
    type = kPacketNone;
    total = reserved = lastIndex = 0;
    count = 1;
    std::vector<uint8_t>().swap(data);  // a large packet's room is given back with it
    empty_ = true;
}

void CServerPacket::AssignFragment(uint32_t fragmentType, uint32_t fragmentTotal,
                                   uint32_t fragmentReserved, uint32_t fragmentCount,
                                   uint32_t index, std::span<const uint8_t> fragmentData) {
    type = fragmentType;
    total = fragmentTotal;
    reserved = fragmentReserved;
    count = fragmentCount;
    lastIndex = index;
    data.assign(fragmentData.begin(), fragmentData.end());
    empty_ = false;
}

bool CServerPacket::AppendFragment(const CServerPacket& fragment) {
    if (fragment.data.size() > fragment.total) {
        return false;
    }
    if (empty_) {
        if (fragment.lastIndex != 0) {
            return false;  // a packet starts with its first fragment
        }
        *this = fragment;
        return true;
    }
    if (fragment.type != type || fragment.count != count || fragment.total != total ||
        fragment.lastIndex != lastIndex + 1 || fragment.lastIndex >= count ||
        fragment.data.size() > total - data.size()) {
        return false;
    }
    // The room doubles as the data grows, but never beyond the total: a packet holds no more than
    // it declares, and is given no room for bytes that have not come.
    const size_t needed = data.size() + fragment.data.size();
    if (needed > data.capacity()) {
        data.reserve(std::min<size_t>(total, std::max(needed, 2 * data.capacity())));
    }
    data.insert(data.end(), fragment.data.begin(), fragment.data.end());
    lastIndex = fragment.lastIndex;
    return true;
}

}  // namespace rvc
