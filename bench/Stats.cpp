// Stats.cpp: percentiles and period accuracy.
#include "Stats.h"

#include <algorithm>
#include <cmath>

// Reduces click times to percentiles, drift and lateness. Both the period figures and the
// late-click split rest on percentile(), which sorts its own copy, so callers' series keep their
// order.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For four values, p 50 gives rank 2, the second smallest. p 0 gives rank 0, which the clamp
    // below raises to 1.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

namespace {

// Everything but the figures from the second click.
PeriodStats wholeRunStats(const std::vector<uint64_t>& timesUs, double delayMs) {
    PeriodStats s;
    s.clicks = timesUs.size();
    if (timesUs.size() < 2)
        return s;
    const double spanMs = double(timesUs.back() - timesUs.front()) / 1000.0;
    const double intervals = double(timesUs.size() - 1);
    s.meanPeriodMs = spanMs / intervals;
    // Clicks at 0, 22, 42, 62 and 82 ms with a 20 ms delay span 82 ms over 4 intervals, a drift of
    // 2 ms.
    s.driftMs = spanMs - intervals * delayMs;
    s.clicksPerSecond = spanMs > 0 ? intervals * 1000.0 / spanMs : 0;
    std::vector<double> deviations;
    for (std::size_t i = 1; i < timesUs.size(); ++i)
        deviations.push_back(std::abs(double(timesUs[i] - timesUs[i - 1]) / 1000.0 - delayMs));
    s.p50DevMs = percentile(deviations, 50);
    s.p99DevMs = percentile(deviations, 99);
    s.maxDevMs = percentile(deviations, 100);
    return s;
}

} // namespace

PeriodStats periodStats(const std::vector<uint64_t>& timesUs, double delayMs) {
    PeriodStats s = wholeRunStats(timesUs, delayMs);
    // Leaving out the first click must still leave two, the fewest that form an interval;
    // otherwise these figures stay 0.
    if (timesUs.size() >= 3) {
        const PeriodStats rest =
            wholeRunStats(std::vector<uint64_t>(timesUs.begin() + 1, timesUs.end()), delayMs);
        s.driftFromSecondMs = rest.driftMs;
        s.p99DevFromSecondMs = rest.p99DevMs;
    }
    return s;
}

LateClicks lateClicks(const std::vector<uint64_t>& arrivedUs,
                      const std::vector<uint64_t>& startedUs,
                      const std::vector<uint64_t>& pressSentUs, double delayMs,
                      double thresholdMs) {
    LateClicks result;
    const std::size_t n = std::min({arrivedUs.size(), startedUs.size(), pressSentUs.size()});
    if (n == 0)
        return result;
    std::vector<double> offsetsMs, eventsMs;
    for (std::size_t i = 0; i < n; ++i) {
        // Converting before subtracting lets an arrival earlier than the first give a negative
        // offset instead of wrapping round.
        offsetsMs.push_back(double(arrivedUs[i]) / 1000.0 - double(arrivedUs[0]) / 1000.0 -
                            double(i) * delayMs);
        // This subtraction is unsigned, so a press must not be sent before its click started.
        eventsMs.push_back(double(pressSentUs[i] - startedUs[i]) / 1000.0);
    }
    const double usualOffsetMs = percentile(offsetsMs, 50);
    const double usualEventsMs = percentile(eventsMs, 50);
    for (std::size_t i = 0; i < n; ++i) {
        const double lateMs = offsetsMs[i] - usualOffsetMs;
        if (lateMs <= thresholdMs)
            continue;
        ++result.late;
        // With events usually taking 0.5 ms, a click 4 ms late whose events took 4.5 ms counts
        // here, as 4 is at least 2. One 3 ms late with the usual 0.5 ms does not, as 0 is below
        // 1.5.
        if (eventsMs[i] - usualEventsMs >= lateMs / 2)
            ++result.lateInEvents;
    }
    result.p50EventsMs = usualEventsMs;
    result.p99EventsMs = percentile(eventsMs, 99);
    return result;
}
