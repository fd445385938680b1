// TimerSchedule.cpp: due times of a periodic timer.
#include "TimerSchedule.h"

TimerSchedule::TimerSchedule(int64_t startUs, int64_t periodUs, int64_t catchUpUs)
    : start_(startUs), period_(periodUs), catchUp_(catchUpUs), due_(startUs + periodUs) {}

int64_t TimerSchedule::advance(int64_t nowUs) {
    // Dispatched early (the loop rounds its sleep), on time, or late by less than the catch-up:
    // the next tick is the next on the grid, even when it is already due.
    if (nowUs < due_ + period_ + catchUp_) {
        due_ += period_;
        return due_;
    }
    const int64_t ticks = (nowUs - start_) / period_ + 1;
    due_ = start_ + ticks * period_;
    return due_;
}
