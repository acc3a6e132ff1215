#include "MemorySqueeze.h"

#include <cstdlib>

#include "AddressSpaceLimit.h"

namespace testsupport {

namespace {

// Room left above what the process holds while the blocks are taken.
constexpr size_t kLimitBudget = size_t{64} << 10;
constexpr size_t kMaxBlocks = size_t{1} << 20;

}  // namespace

CMemorySqueeze::CMemorySqueeze(size_t room) {
    blocks_.reserve(kMaxBlocks);
    LimitAddressSpace(kLimitBudget);
    for (size_t size :
         {size_t{1} << 20, size_t{64} << 10, size_t{4} << 10, size_t{256}, size_t{32}}) {
        while (blocks_.size() < kMaxBlocks) {
            void* block = std::malloc(size);
            if (block == nullptr) {
                break;
            }
            blocks_.push_back({block, size});
        }
    }
    // The largest first, as far as they fit the room.
    size_t given = 0;
    for (Block& block : blocks_) {
        if (given + block.size <= room) {
            std::free(block.start);
            block.start = nullptr;
            given += block.size;
        }
    }
}

CMemorySqueeze::~CMemorySqueeze() {
    for (const Block& block : blocks_) {
        std::free(block.start);
    }
    LimitAddressSpace(0);
}

}  // namespace testsupport
