// TTimer.h: a periodic timer of the GLib main loop.
#pragma once

#include <cstdint>

#include "TimerSchedule.h"
#include "Types.h"

class TTimer : public TObject {
public:
    TTimer();
    ~TTimer() override;

    // A new value removes the running timer and, when Enabled with Interval >= 1, sets up a new
    // one counting from now; an unchanged value does nothing. With Interval 0 no timer runs
    // although Enabled stays true.
    void SetEnabled(bool Enabled);
    bool Enabled() const { return enabled_; }
    // Enabled, with the first tick due at once rather than one period from now (re-armed so when
    // it ran already): for a poll whose first look must not wait.
    void startAtOnce();
    // Counting afresh from now, with no start or stop event: the ticks that fell due meanwhile
    // (while the process was stopped) are not made up. Does nothing while not Enabled.
    void restart();
    void SetInterval(unsigned Interval);
    unsigned Interval() const { return interval_; }
    // A period finer than a millisecond, in place of Interval's while it is not 0: for a poll
    // that must see a change within a fraction of one. Applies from the next (re-)arming.
    void setPeriodUs(unsigned periodUs) { periodUs_ = periodUs; }
    // Ticks that fall due while one runs are delivered right after it while they are at most
    // this late, and skipped beyond (0, the default: all are skipped). Applies from the next
    // (re-)arming.
    void setCatchUpUs(unsigned catchUpUs) { catchUpUs_ = catchUpUs; }

    TNotifyEvent OnTimer;
    // Enabled has turned true or false: the timer starts or stops counting. Not for a new
    // Interval while it runs.
    TNotifyEvent OnStartTimer;
    TNotifyEvent OnStopTimer;
    // Ticks are held back while an error is reported, unless this is set: for a timer whose
    // handler only finishes what was under way and cannot meet bad input.
    bool TicksWhileReporting = false;

    // Whether a platform timer is armed; for tests.
    bool armed() const { return armed_; }

private:
    friend class TimerClock;
    void rearm(bool atOnce = false);
    void tick();

    bool enabled_ = false;
    unsigned interval_ = 1000;
    unsigned periodUs_ = 0;
    unsigned catchUpUs_ = 0;
    bool armed_ = false;
    // Inside this timer's own tick: not ticked again until it returns.
    bool ticking_ = false;
    TimerSchedule schedule_{0, 1};
    // When it was last armed, in the order of armings: of timers due at the same microsecond,
    // the one armed first ticks first.
    uint64_t armedOrder_ = 0;
};
