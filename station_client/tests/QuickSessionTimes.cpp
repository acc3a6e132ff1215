// Built into the copy of the library that the program's tests load when they wait for the
// session's own reconnection: the worker's idle wait, after which it checks the connection and
// logs in again, is cut from a minute to a fraction of a second. Everything else is the product's.

#include "RvcLibrary.h"

namespace {

constexpr uint32_t kQuickIdleWaitMs = 200;

const bool gQuickTimesSet = [] {
    rvc::CSessionOptions options;
    options.idleWaitMs = kQuickIdleWaitMs;
    rvc::GetLibrary().SetSessionOptions(options);
    return true;
}();

}  // namespace
