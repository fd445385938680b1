// TimerSchedule.cpp: due times of a periodic timer.
#include "TimerSchedule.h"

TimerSchedule::TimerSchedule(int64_t startUs, int64_t periodUs)
    : start_(startUs), period_(periodUs), due_(startUs + periodUs) {}

int64_t TimerSchedule::advance(int64_t nowUs) {
    if (nowUs < due_) {
        // Dispatched early (the loop rounds its sleep); the tick counts as the one due.
        due_ += period_;
        return due_;
    }
    const int64_t ticks = (nowUs - start_) / period_ + 1;
    due_ = start_ + ticks * period_;
    return due_;
}
