// TimerSchedule.h: when the ticks of a periodic timer are due, on a monotonic clock.
#pragma once

#include <cstdint>

// Tick k is due at start + k * period, so neither the time a tick takes nor the main loop's
// wake-up lateness accumulates. A tick that falls due while another runs is delivered right
// after it while it is at most catchUp behind, so that a tick now and then that takes longer than
// a period costs no tick; deadlines missed by more than that (a stop, a long pause of the
// machine) are skipped rather than delivered as a burst. With catchUp 0 every missed deadline
// is skipped.
class TimerSchedule {
public:
    TimerSchedule(int64_t startUs, int64_t periodUs, int64_t catchUpUs = 0);

    int64_t due() const { return due_; }
    // Called when a tick is dispatched at nowUs: the next due time.
    int64_t advance(int64_t nowUs);

private:
    int64_t start_;
    int64_t period_;
    int64_t catchUp_;
    int64_t due_;
};
