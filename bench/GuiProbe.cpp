/*
 * Measures how quickly the GUI thread answers. Start spawns a thread running Run, which posts a
 * queued call every interval and records its post time and wait under `lock_`. Stop sets `stop_`
 * and joins, and the destructor calls Stop. Between reads the samples by post time, and
 * PrintCallWaits summarizes them.
 */
#include "GuiProbe.h"

#include "BenchReport.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>

namespace bench {

GuiProbe::~GuiProbe() {
    Stop();
}

void GuiProbe::Start() {
    thread_ = std::thread([this] { Run(); });
}

void GuiProbe::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::vector<double> GuiProbe::Between(Clock::time_point from, Clock::time_point to) {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<double> waited;
    for (const Sample& sample : samples_) {
        if (sample.posted >= from && sample.posted < to) {
            waited.push_back(sample.waitedMs);
        }
    }
    return waited;
}

void GuiProbe::Run() {
    while (!stop_) {
        auto answer = std::make_shared<std::promise<Clock::time_point>>();
        std::future<Clock::time_point> answered = answer->get_future();
        const auto posted = Clock::now();
        QMetaObject::invokeMethod(
            qApp, [answer] { answer->set_value(Clock::now()); }, Qt::QueuedConnection);
        // When the call has not run within `limit_`, the recorded wait is the time until now,
        // about `limit_`. The shared promise keeps a late run of the call harmless.
        const bool ran = answered.wait_for(limit_) == std::future_status::ready;
        const double waited = std::chrono::duration<double, std::milli>(
                                  (ran ? answered.get() : Clock::now()) - posted)
                                  .count();
        {
            std::lock_guard<std::mutex> lock(lock_);
            samples_.push_back({posted, waited});
        }
        // Posts keep a fixed rhythm from each post time, so a wait longer than `interval_` makes
        // the next post go out at once.
        std::this_thread::sleep_until(posted + interval_);
    }
}

size_t PrintCallWaits(const std::vector<double>& waits, double maxMs) {
    const Summary summary = Summarize(waits);
    const size_t late = static_cast<size_t>(
        std::count_if(waits.begin(), waits.end(), [maxMs](double w) { return w > maxMs; }));
    std::vector<double> sorted = waits;
    std::sort(sorted.begin(), sorted.end());
    // Takes the sorted element at index size*99/100, so 200 waits give index 198.
    const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    std::printf(
        "  GUI call wait: median %.1f ms, 99th percentile %.1f ms, max %.1f ms over %zu calls, "
        "%zu above %.0f ms (goal: none)\n",
        summary.median, p99, summary.max, waits.size(), late, maxMs);
    return late;
}

}  // namespace bench
