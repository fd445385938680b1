// Stats.h: percentiles, and how closely a series of click times keeps a period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Nearest-rank percentile (p in 0..100) of values; 0 for an empty series.
double percentile(std::vector<double> values, double p);

struct PeriodStats {
    std::size_t clicks = 0;
    double meanPeriodMs = 0;
    // last - first - (clicks - 1) * delay: how far the run fell behind its schedule.
    double driftMs = 0;
    // Of |interval - delay| over consecutive clicks.
    double p50DevMs = 0;
    double p99DevMs = 0;
    double maxDevMs = 0;
    double clicksPerSecond = 0;
    // The same two from the second click on: the first click after a pause pays for waking an
    // idle machine (see BENCHMARKS.md), which the rest of the run does not.
    double driftFromSecondMs = 0;
    double p99DevFromSecondMs = 0;
};

// From the times (microseconds, one clock) at which the clicks arrived, in order.
PeriodStats periodStats(const std::vector<uint64_t>& timesUs, double delayMs);
