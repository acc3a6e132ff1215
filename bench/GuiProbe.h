#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// Posts a call to the GUI thread every `interval` and records how long each waited until it ran
// (a call that waits longer than `limit` counts as waiting that long, and the next is posted).
class GuiProbe {
public:
    using Clock = std::chrono::steady_clock;

    GuiProbe(std::chrono::milliseconds interval, std::chrono::milliseconds limit)
        : interval_(interval), limit_(limit) {}
    ~GuiProbe();

    void Start();
    void Stop();
    // The waits in milliseconds of the calls posted between the two times.
    std::vector<double> Between(Clock::time_point from, Clock::time_point to);

private:
    struct Sample {
        Clock::time_point posted;
        double waitedMs;
    };
    void Run();

    const std::chrono::milliseconds interval_;
    const std::chrono::milliseconds limit_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Sample> samples_;
};

// Prints the waits as median and max against the goal `maxMs`; the number of waits above it.
size_t PrintCallWaits(const std::vector<double>& waits, double maxMs);

}  // namespace bench
