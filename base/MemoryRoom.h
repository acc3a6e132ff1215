#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How much memory this process may take, as the machine and the process's limits tell.
struct MemoryRoom {
    // The machine's physical memory: no process can ever hold more.
    size_t machine = 0;
    // What the limits of the process's control groups (a container's or a service's) leave now
    // beyond what their processes hold; SIZE_MAX without such a limit. The kernel ends a process
    // of a group that outgrows its limit rather than fail an allocation.
    size_t group = SIZE_MAX;
    // What a limit on the address space (RLIMIT_AS) or on the data segment (RLIMIT_DATA) leaves
    // beyond what the process holds now; SIZE_MAX without such a limit. Without one, Linux may
    // end a process that outgrows the machine's memory rather than fail an allocation.
    size_t process = SIZE_MAX;
};

// The room now; a figure that cannot be read is taken as no bound. The control groups' files are
// read below `controlGroupRoot` (empty: the running system).
MemoryRoom ReadMemoryRoom(const std::string& controlGroupRoot = {});

// What the process holds now: its address space and its data segment, in bytes.
struct HeldMemory {
    size_t addressSpace = 0;
    size_t data = 0;
};
// False when the system does not tell.
bool ReadHeldMemory(HeldMemory& held);

// The bytes the heap has handed out and not had back, over every thread's heap.
size_t ReadHeapInUse();

// Holds `bytes` of address space while it lives, so that what runs meanwhile cannot take them:
// under a limit on the address space or the data segment, they stay free for what comes after.
// The pages are never touched, so they take no memory. Nothing is held when the system refuses
// them.
class CMemoryReserve {
public:
    explicit CMemoryReserve(size_t bytes);
    CMemoryReserve(const CMemoryReserve&) = delete;
    CMemoryReserve& operator=(const CMemoryReserve&) = delete;
    ~CMemoryReserve() { Release(); }

    bool IsHeld() const { return start_ != nullptr; }
    // Gives the bytes back.
    void Release();

private:
    void* start_ = nullptr;
    size_t size_ = 0;
};
