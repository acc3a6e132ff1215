#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace panel {

// The first step of a builder: false, and nothing written, when the buffer is smaller than the
// block; otherwise the block's bytes are cleared.
bool PrepareBlock(std::span<uint8_t> buffer, size_t size);

// The first step of a parser: the answer copied into a zeroed block of the full size, so a short
// answer reads as zeros and a long one is never read beyond the block.
std::vector<uint8_t> CopyAnswer(std::span<const uint8_t> answer, size_t size);

}  // namespace panel
