/*
 * Finds the free starts for a panel's window of loop numbers and lists the numbers of a window.
 */
#include "panel/codecs/LoopWindows.h"

#include <algorithm>

namespace panel {

namespace {

constexpr int kLoopNumberLimit = 255;

}  // namespace

std::vector<int> FindFreeLoopWindows(std::vector<int> siblingLoops, int loops) {
    std::stable_sort(siblingLoops.begin(), siblingLoops.end());
    std::vector<int> starts;
    for (int n = 0; n <= kLoopNumberLimit - loops; ++n) {
        auto first = std::lower_bound(siblingLoops.begin(), siblingLoops.end(), n);
        // lower_bound, which needs the sort, gives the lowest sibling at or above n. Siblings 3
        // and 4 with two loops block starts 2 to 4, leaving 0, 1 and 5 onward.
        bool taken = first != siblingLoops.end() && *first < n + loops;
        if (!taken) {
            starts.push_back(n);
        }
    }
    return starts;
}

std::vector<int> ListLoopNumbers(int first, int loops) {
    std::vector<int> numbers;
    for (int i = 0; i < loops; ++i) {
        numbers.push_back(first + i);
    }
    return numbers;
}

}  // namespace panel
