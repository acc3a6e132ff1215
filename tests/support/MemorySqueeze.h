#pragma once

#include <cstddef>
#include <vector>

namespace testsupport {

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
