/*
 * Sorts its own copy of the durations, then reads the nearest-rank median and p99, the mean and
 * the maximum from it.
 */
#include "roundtrip/Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace roundtrip {

namespace {

// Rank is ceil(fraction × n), clamped to 1..n and 1-based. For n = 4, 0.5 gives rank 2, the second
// smallest, and 0.99 gives ceil(3.96) = 4. The list must be non-empty and sorted.
double nearestRank(const std::vector<double>& sorted, double fraction) {
    auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Summary summarise(std::vector<double> durations) {
    Summary summary;
    if (durations.empty()) return summary;
    std::sort(durations.begin(), durations.end());
    summary.count = durations.size();
    summary.median = nearestRank(durations, 0.5);
    summary.mean = std::accumulate(durations.begin(), durations.end(), 0.0) /
                   static_cast<double>(durations.size());
    summary.p99 = nearestRank(durations, 0.99);
    summary.max = durations.back();
    return summary;
}

}  // namespace roundtrip
