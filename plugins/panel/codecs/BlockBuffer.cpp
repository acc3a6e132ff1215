/*
 * Common first steps of the panel builders and parsers: a size check that clears the buffer, or a
 * copy of an answer into a full-size block.
 */
#include "panel/codecs/BlockBuffer.h"

#include <algorithm>

namespace panel {

bool PrepareBlock(std::span<uint8_t> buffer, size_t size) {
    if (buffer.size() < size) {
        return false;
    }
    std::fill_n(buffer.begin(), size, uint8_t{0});
    return true;
}

std::vector<uint8_t> CopyAnswer(std::span<const uint8_t> answer, size_t size) {
    std::vector<uint8_t> block(size, 0);
    // A 3-byte answer copied for an 8-byte block leaves bytes 3 to 7 zero.
    std::copy_n(answer.begin(), std::min(answer.size(), size), block.begin());
    return block;
}

}  // namespace panel
