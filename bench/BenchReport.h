#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What every benchmark of this folder shares: a figure is measured beside its baseline in the
// same run, interleaved round by round (ABBA, so that a drift of the shared machine's load hits
// both alike), and printed as min / median / max with the ratio.
namespace bench {

struct Summary {
    double min = 0;
    double median = 0;
    double max = 0;
};
Summary Summarize(std::vector<double> values);

// One measured round: the figure (a duration in seconds, or another unit), or nothing when the
// round failed.
using Measure = std::function<std::optional<double>()>;

struct Pair {
    std::vector<double> ours;
    std::vector<double> baseline;
    int failures = 0;
};
// Runs `rounds` rounds of both measures, the order alternating: ours first in even rounds.
Pair RunInterleaved(int rounds, const Measure& ours, const Measure& baseline);

// Prints one figure: both sides' min / median / max in `unit` (values are multiplied by
// `scale`) and the ratio ours / baseline, per round (min / median / max) and of the medians.
void PrintPair(const std::string& title, const std::string& oursName,
               const std::string& baselineName, const Pair& pair, const std::string& unit,
               double scale);

// Prints a figure measured alone.
void PrintSingle(const std::string& title, const std::vector<double>& values,
                 const std::string& unit, double scale);

// The machine's load averages ("1.23 2.34 3.45"), printed with every report.
std::string LoadAverage();
void PrintHeader(const std::string& title);

// Seconds since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start);

// The number of rounds: the first argument "--rounds N" when given, else `fallback`.
int RoundsFromArguments(int argc, char** argv, int fallback);

}  // namespace bench
