#pragma once

#include <cstddef>

namespace testsupport {

// Sets the soft limit of this process's address space `budget` bytes above what it holds now, or
// with a budget of 0 back to the hard limit; false when the system refuses.
bool LimitAddressSpace(size_t budget);

}  // namespace testsupport
