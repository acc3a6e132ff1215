#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// How long a test waits for what another thread or process is to do. The suites run with more
// tests than processors, under sanitizers that slow a process several times, on shared machines:
// only a hang takes this long, so a test never fails because it was slowed.
inline constexpr std::chrono::seconds kWaitLimit{60};
inline constexpr int kWaitLimitMs = static_cast<int>(kWaitLimit.count() * 1000);

// The answer time of a device in the tests that have a device stay silent and wait that out: far
// beyond what a slowed process takes for an answer, and short enough to wait out a few times.
inline constexpr int kDeviceAnswerMs = 3000;

// Checks the condition every 2 ms until it holds (true) or the limit is up (false).
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
