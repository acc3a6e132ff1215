#include "devices/StoreFileBounds.h"

#include <cstdint>

namespace {

// The largest file whose loading fits in `room` bytes beside `roomToLeave`.
size_t LargestFileIn(size_t room, size_t roomToLeave) {
    if (room == SIZE_MAX) {
        return SIZE_MAX;
    }
    return room > roomToLeave ? (room - roomToLeave) / kMemoryPerStoreByte : 0;
}

}  // namespace

WholeFileBounds StoreFileBounds(const MemoryRoom& room, size_t roomToLeave) {
    return {LargestFileIn(room.machine, roomToLeave), LargestFileIn(room.process, roomToLeave)};
}
