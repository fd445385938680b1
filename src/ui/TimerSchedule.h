// TimerSchedule.h: when the ticks of a periodic timer are due, on a monotonic clock.
#pragma once

#include <cstdint>

// Tick k is due at start + k * period, so neither the time a tick takes nor the main loop's
// wake-up lateness accumulates; deadlines already missed when a tick ends are skipped rather than
// delivered as a burst.
class TimerSchedule {
public:
    TimerSchedule(int64_t startUs, int64_t periodUs);

    int64_t due() const { return due_; }
    // Called when a tick is dispatched at nowUs: the next due time, strictly after nowUs.
    int64_t advance(int64_t nowUs);

private:
    int64_t start_;
    int64_t period_;
    int64_t due_;
};
