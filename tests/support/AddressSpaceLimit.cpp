/*
 * Sets the soft address-space limit to what the process holds now plus a budget, so a test can cap
 * further allocation; a budget of 0 restores the hard limit.
 */
#include "AddressSpaceLimit.h"

#include <sys/resource.h>

#include "base/MemoryRoom.h"

namespace testsupport {

bool LimitAddressSpace(size_t budget) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    if (budget == 0) {
        limit.rlim_cur = limit.rlim_max;
    } else {
        HeldMemory held;
        if (!ReadHeldMemory(held)) {
            return false;
        }
        // A limit above the hard one makes setrlimit fail, and the function returns false.
        limit.rlim_cur = held.addressSpace + budget;
    }
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testsupport
