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

// Where the late clicks of a run lost their time. A click is late when its press arrived more
// than thresholdMs after its place in the schedule (the first press plus i delays, shifted by
// the run's median offset). Its time was lost in its events when the events from the click's
// first one to the press took at least half of that lateness more than they usually take;
// otherwise the tick itself came late.
struct LateClicks {
    std::size_t late = 0;
    std::size_t lateInEvents = 0;
    // From the start of the click's first event to the press sent, over all clicks.
    double p50EventsMs = 0;
    double p99EventsMs = 0;
};

// arrivedUs: press arrival times; startedUs / pressSentUs: when each click's first event began
// and its press had been sent, one per click, on the same clock. Clicks beyond the shortest
// of the three series are left out.
LateClicks lateClicks(const std::vector<uint64_t>& arrivedUs,
                      const std::vector<uint64_t>& startedUs,
                      const std::vector<uint64_t>& pressSentUs, double delayMs, double thresholdMs);
