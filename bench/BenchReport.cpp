/*
 * Builds statistics and printed reports for benchmarks. RunInterleaved runs two measurements per
 * round, alternating which goes first, and keeps a round only when both give a value, so the two
 * lists stay paired by index. Summarize reduces a list to min, median and max, and PrintPair
 * prints both summaries with per-round ratios. PrintHeader, LoadAverage and RoundsFromArguments
 * set up a run's output and round count.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// Works on its own sorted copy. An even count averages the two middle values: {1, 2, 3, 10} gives
// (2 + 3) / 2 = 2.5. No values give the default Summary.
Summary Summarize(std::vector<double> values) {
    Summary summary;
    if (values.empty()) {
        return summary;
    }
    std::sort(values.begin(), values.end());
    summary.min = values.front();
    summary.max = values.back();
    const size_t middle = values.size() / 2;
    summary.median =
        values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return summary;
}

Pair RunInterleaved(int rounds, const Measure& ours, const Measure& baseline) {
    Pair pair;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> a;
        std::optional<double> b;
        // Alternating the order keeps either side from always running first.
        if (round % 2 == 0) {
            a = ours();
            b = baseline();
        } else {
            b = baseline();
            a = ours();
        }
        // A round with a failure is dropped for both sides, so ours[i] and baseline[i] always come
        // from the same round.
        if (!a || !b) {
            ++pair.failures;
            continue;
        }
        pair.ours.push_back(*a);
        pair.baseline.push_back(*b);
    }
    return pair;
}

namespace {

// scale converts the stored values for printing, for example seconds * 1000 shown as ms.
void PrintRow(const char* name, const Summary& s, const std::string& unit, double scale) {
    std::printf("  %-34s min %10.3f  median %10.3f  max %10.3f  %s\n", name, s.min * scale,
                s.median * scale, s.max * scale, unit.c_str());
}

}  // namespace

void PrintPair(const std::string& title, const std::string& oursName,
               const std::string& baselineName, const Pair& pair, const std::string& unit,
               double scale) {
    std::printf("%s (%zu rounds", title.c_str(), pair.ours.size());
    if (pair.failures > 0) {
        std::printf(", %d failed", pair.failures);
    }
    std::printf(")\n");
    // Rounds are kept in pairs, so an empty ours means the baseline is empty too.
    if (pair.ours.empty()) {
        std::printf("  no round succeeded\n");
        return;
    }
    const Summary ours = Summarize(pair.ours);
    const Summary baseline = Summarize(pair.baseline);
    PrintRow(oursName.c_str(), ours, unit, scale);
    PrintRow(baselineName.c_str(), baseline, unit, scale);
    std::vector<double> ratios;
    for (size_t i = 0; i < pair.ours.size(); ++i) {
        // A zero baseline gives a ratio of 0 rather than a division by zero.
        ratios.push_back(pair.baseline[i] > 0 ? pair.ours[i] / pair.baseline[i] : 0);
    }
    const Summary ratio = Summarize(ratios);
    // The last figure compares the two medians rather than summarising the ratios.
    std::printf("  %-34s min %10.3f  median %10.3f  max %10.3f  (of the medians %.3f)\n",
                "ratio per round", ratio.min, ratio.median, ratio.max,
                baseline.median > 0 ? ours.median / baseline.median : 0.0);
    // Flushed so the report appears at once even when stdout is a pipe.
    std::fflush(stdout);
}

void PrintSingle(const std::string& title, const std::vector<double>& values,
                 const std::string& unit, double scale) {
    std::printf("%s (%zu rounds)\n", title.c_str(), values.size());
    if (!values.empty()) {
        PrintRow("", Summarize(values), unit, scale);
    }
    std::fflush(stdout);
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    // The first three words of /proc/loadavg are the 1, 5 and 15 minute averages; if the file
    // cannot be read, the words stay empty.
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PrintHeader(const std::string& title) {
    std::printf("=== %s (load average %s)\n", title.c_str(), LoadAverage().c_str());
    std::fflush(stdout);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int RoundsFromArguments(int argc, char** argv, int fallback) {
    // i + 1 < argc makes sure a value follows "--rounds"; the first such flag wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            // A non-number reads as 0, and the count is held between 1 and 1000: "--rounds 5000"
            // gives 1000 and "--rounds x" gives 1.
            return std::clamp(std::atoi(argv[i + 1]), 1, 1000);
        }
    }
    return fallback;
}

}  // namespace bench
