#pragma once
// The figures the round-trip benchmark reports for a set of durations.
#include <cstddef>
#include <vector>

namespace roundtrip {

struct Summary {
    std::size_t count = 0;
    double median = 0;
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

// Nearest-rank percentiles (the p99 of 1,000 trips is the 990th fastest):
// every figure is one trip that happened. An empty set gives zeros.
Summary summarise(std::vector<double> durations);

}  // namespace roundtrip
