#pragma once

#include <cstddef>
#include <vector>

namespace testsupport {

// Whether memory can be made short in this build. The sanitizers reserve terabytes of address
// space at start and end the process when an allocation fails, rather than fail it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCanSqueezeMemory = false;
#else
inline constexpr bool kCanSqueezeMemory = true;
#endif
inline constexpr const char* kNoSqueezeReason =
    "a sanitizer ends the process when memory runs out, rather than fail the allocation";

// While it lives, what runs on the thread that made it has about `room` bytes of memory: under a
// limit of the address space just above what the process holds, it takes every block that
// thread's heap can still give and gives `room` bytes of them back. Free blocks inside the heap
// count too, unlike with a limit alone. The limit goes back to the hard limit at the end.
class CMemorySqueeze {
public:
    explicit CMemorySqueeze(size_t room);
    CMemorySqueeze(const CMemorySqueeze&) = delete;
    CMemorySqueeze& operator=(const CMemorySqueeze&) = delete;
    ~CMemorySqueeze();

private:
    struct Block {
        void* start;
        size_t size;
    };
    std::vector<Block> blocks_;
};

}  // namespace testsupport
