/*
 * Gathers memory figures for the process: physical memory from sysconf, the control groups' room,
 * and what getrlimit leaves beyond the sizes in /proc/self/statm. It also reports heap use through
 * mallinfo2, and CMemoryReserve holds address space with an untouched anonymous mapping until it
 * is released.
 */
#include "base/MemoryRoom.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/ControlGroupMemory.h"

namespace {

// What a soft limit leaves beyond `used` bytes; SIZE_MAX without a limit.
size_t LeftUnder(int resource, size_t used) {
    rlimit limit{};
    // A limit that cannot be read counts as no limit.
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return SIZE_MAX;
    }
    const auto cap = static_cast<size_t>(limit.rlim_cur);
    // Use beyond the cap gives 0 instead of wrapping: cap 4 GiB with 3 GiB used leaves 1 GiB, and
    // 5 GiB used leaves 0.
    return cap > used ? cap - used : 0;
}

}  // namespace

bool ReadHeldMemory(HeldMemory& held) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    FILE* statm = pageSize > 0 ? std::fopen("/proc/self/statm", "re") : nullptr;
    if (statm == nullptr) {
        return false;
    }
    // In pages: the address space first, the data segment sixth.
    unsigned long long size = 0;
    unsigned long long data = 0;
    // The four %*u skip the resident, shared, text and library fields.
    const bool read = std::fscanf(statm, "%llu %*u %*u %*u %*u %llu", &size, &data) == 2;
    std::fclose(statm);
    if (!read) {
        return false;
    }
    held.addressSpace = static_cast<size_t>(size) * static_cast<size_t>(pageSize);
    held.data = static_cast<size_t>(data) * static_cast<size_t>(pageSize);
    return true;
}

MemoryRoom ReadMemoryRoom(const std::string& controlGroupRoot) {
    MemoryRoom room;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (pageSize > 0 && pages > 0) {
        room.machine = static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
    } else {
        room.machine = SIZE_MAX;
    }
    room.group = ReadControlGroupMemoryRoom(controlGroupRoot);
    HeldMemory held;
    if (ReadHeldMemory(held)) {
        // The tighter of the two limits bounds the process; when statm cannot be read, process
        // stays SIZE_MAX.
        room.process =
            std::min(LeftUnder(RLIMIT_AS, held.addressSpace), LeftUnder(RLIMIT_DATA, held.data));
    }
    return room;
}

size_t ReadHeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    // uordblks counts chunks in use within the arenas, and hblkhd the blocks mapped on their own;
    // large blocks land in the second.
    return info.uordblks + info.hblkhd;
}

CMemoryReserve::CMemoryReserve(size_t bytes) {
    if (bytes == 0) {
        return;
    }
    // Private and writable, as a heap is, so that a limit on the data segment counts it too.
    void* start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // On failure start_ stays null, so IsHeld is false and Release does nothing.
    if (start != MAP_FAILED) {
        start_ = start;
        size_ = bytes;
    }
}

void CMemoryReserve::Release() {
    if (start_ != nullptr) {
        ::munmap(start_, size_);
        // Nulling makes Release idempotent, so the destructor after an explicit Release unmaps
        // nothing twice.
        start_ = nullptr;
    }
}
