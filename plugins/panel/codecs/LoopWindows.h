#pragma once

#include <vector>

namespace panel {

// Loop numbers of a transmitter run from 0 to 254; each control panel takes a window of as many
// consecutive numbers as it has loops, starting at its first loop number.

// Every start n from 0 to 255 - loops whose window n to n + loops - 1 holds none of the
// siblings' loop numbers, lowest first.
std::vector<int> FindFreeLoopWindows(std::vector<int> siblingLoops, int loops);

// The panel's own loop numbers: first, first + 1, ..., first + loops - 1.
std::vector<int> ListLoopNumbers(int first, int loops);

}  // namespace panel
