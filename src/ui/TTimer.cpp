// TTimer.cpp: periodic timers on one clock of the GLib main loop.
#include "TTimer.h"

#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glib.h>

#include "Guard.h"
#include "TApplication.h"

// GLib's own periodic timeout re-arms from the moment of dispatch, so each tick's lateness
// shifts all later ones; due times taken from a fixed schedule do not drift.
//
// GLib turns a due time into a poll timeout rounded up to the millisecond, so each tick would
// also wake up to 1 ms late; a timerfd set to the same absolute time wakes the poll within
// microseconds. All timers share one GLib source and one timerfd, armed for the earliest due
// time, and both live as long as the process: a timer that starts, stops or restarts (the click's
// timers do at every click) only sets that timerfd again, instead of making a source and a
// descriptor and taking them out of the loop's poll set again.
//
// The source may be dispatched inside its own dispatch (a click processes events, and the hotkey
// poll or the held-release poll tick there); each timer keeps its own ticks from overlapping.
// Being recursive also keeps its descriptor in the poll set while it is dispatched, where GLib
// would otherwise take it out and put it back, each time waking the loop once more.
class TimerClock {
public:
    // Never destroyed: a timer may outlive the statics of this file at exit.
    static TimerClock& get() {
        static TimerClock& clock = *new TimerClock;
        return clock;
    }

    void add(TTimer* timer) { timers_.push_back(timer); }
    void remove(TTimer* timer) { std::erase(timers_, timer); }
    bool alive(const TTimer* timer) const {
        return std::find(timers_.begin(), timers_.end(), timer) != timers_.end();
    }

    // Finds the earliest due time of the timers that can tick then; the timerfd is set for it
    // in the loop's next prepare. A timer whose tick runs past its next due time waits for the
    // tick's end, so the timerfd waits for others.
    void update() {
        const int64_t nowUs = g_get_monotonic_time();
        int64_t earliest = 0;
        bool fine = false;
        for (const TTimer* timer : timers_) {
            if (!timer->armed_)
                continue;
            // Also while it ticks: the slack would otherwise be switched back and forth at
            // every tick of a run that is behind.
            fine = fine || timer->periodUs_ != 0 || timer->interval_ <= kFineIntervalMs;
            if (timer->ticking_ && timer->schedule_.due() <= nowUs)
                continue;
            if (earliest == 0 || timer->schedule_.due() < earliest)
                earliest = timer->schedule_.due();
        }
        setSlack(fine);
        wanted_ = earliest;
    }

private:
    struct Source {
        GSource base;
        GPollFD poll;
    };

    TimerClock() {
        // Both clocks are CLOCK_MONOTONIC: GLib's monotonic time is that clock in microseconds.
        // Without a timerfd (no descriptor left) the loop wakes at GLib's rounded times.
        fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        static GSourceFuncs funcs = {&prepare, &check, &dispatch, nullptr, nullptr, nullptr};
        GSource* source = g_source_new(&funcs, sizeof(Source));
        g_source_set_can_recurse(source, TRUE);
        auto* own = reinterpret_cast<Source*>(source);
        own->poll = {fd_, G_IO_IN, 0};
        if (fd_ >= 0)
            g_source_add_poll(source, &own->poll);
        g_source_attach(source, nullptr);
        // Attached for the life of the process, so the loop holds it; our reference goes.
        g_source_unref(source);
    }

    // The timer due first by nowUs that is not ticking; null when none is.
    TTimer* due(int64_t nowUs) const {
        TTimer* first = nullptr;
        const auto before = [](const TTimer* a, const TTimer* b) {
            return a->schedule_.due() < b->schedule_.due() ||
                   (a->schedule_.due() == b->schedule_.due() && a->armedOrder_ < b->armedOrder_);
        };
        for (TTimer* timer : timers_)
            if (timer->armed_ && !timer->ticking_ && timer->schedule_.due() <= nowUs &&
                (!first || before(timer, first)))
                first = timer;
        return first;
    }

    // Without a timerfd the poll's own timeout wakes the loop, rounded up to the millisecond.
    static int prepare(GSource*, int* timeout) noexcept {
        TimerClock& clock = get();
        *timeout = -1;
        const int64_t nowUs = g_get_monotonic_time();
        if (clock.due(nowUs))
            return TRUE;
        clock.apply();
        if (clock.fd_ < 0)
            for (const TTimer* timer : clock.timers_)
                if (timer->armed_ && !timer->ticking_) {
                    const auto ms = static_cast<int>((timer->schedule_.due() - nowUs + 999) / 1000);
                    *timeout = *timeout < 0 ? ms : std::min(*timeout, ms);
                }
        return FALSE;
    }

    static int check(GSource* source) noexcept {
        TimerClock& clock = get();
        auto* own = reinterpret_cast<Source*>(source);
        // Setting the timerfd again, even to nothing, clears its expiry: the next prepare does,
        // which saves reading it.
        if (own->poll.revents & G_IO_IN)
            clock.setFor_ = kUnknown;
        if (clock.due(g_get_monotonic_time()))
            return TRUE;
        // Only timers that are ticking were due: the timerfd waits for the others, so that a
        // loop nested in a tick (an error report's dialog) does not wake for them at once.
        clock.update();
        return FALSE;
    }

    static int dispatch(GSource*, GSourceFunc, gpointer) noexcept {
        TimerClock& clock = get();
        const int64_t nowUs = g_get_monotonic_time();
        while (TTimer* timer = clock.due(nowUs)) {
            // The next tick is scheduled first: the handler may stop or restart this timer.
            timer->ticking_ = true;
            timer->schedule_.advance(g_get_monotonic_time());
            clock.update();
            runGuarded([&] { timer->tick(); });
            // A handler may have destroyed it (the process ending from an error report).
            if (clock.alive(timer))
                timer->ticking_ = false;
        }
        clock.update();
        return G_SOURCE_CONTINUE;
    }

    // A click starts and stops several timers: the timerfd is set once for all of them, only
    // before the loop sleeps.
    void apply() {
        if (wanted_ == setFor_ || fd_ < 0)
            return;
        setFor_ = wanted_;
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(wanted_ / 1000000);
        at.it_value.tv_nsec = static_cast<long>(wanted_ % 1000000) * 1000;
        // An all-zero time would disarm the timerfd instead; 0 means nothing is due.
        if (wanted_ != 0 && at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0)
            at.it_value.tv_nsec = 1;
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
    }

    // A poll finer than a millisecond would wake 50 µs late with the default timer slack, and a
    // 1 ms timer (a run at delay 1) a twentieth of its period late. Kept fine while any such
    // timer is armed, so a run at delay 1 keeps it throughout instead of switching it at each
    // click as the held-release poll starts and stops.
    static constexpr unsigned kFineIntervalMs = 1;
    void setSlack(bool fine) {
        if (fine == fineSlack_)
            return;
        if (fine && defaultSlackNs_ < 0)
            defaultSlackNs_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        fineSlack_ = fine;
        prctl(PR_SET_TIMERSLACK, fine ? 1UL : static_cast<unsigned long>(defaultSlackNs_), 0, 0, 0);
    }

    std::vector<TTimer*> timers_;
    int fd_ = -1;
    // The due time the timerfd is set for, 0 while it is not set, kUnknown once it expired; and
    // the one it is to be set for.
    static constexpr int64_t kUnknown = -1;
    int64_t setFor_ = 0;
    int64_t wanted_ = 0;
    bool fineSlack_ = false;
    long defaultSlackNs_ = -1;
};

TTimer::TTimer() {
    TimerClock::get().add(this);
}

TTimer::~TTimer() {
    TimerClock& clock = TimerClock::get();
    clock.remove(this);
    clock.update();
}

void TTimer::SetEnabled(bool Enabled) {
    if (Enabled == enabled_)
        return;
    enabled_ = Enabled;
    rearm();
    if (const TNotifyEvent& changed = enabled_ ? OnStartTimer : OnStopTimer)
        changed(this);
}

void TTimer::startAtOnce() {
    const bool started = !enabled_;
    enabled_ = true;
    rearm(true);
    if (started && OnStartTimer)
        OnStartTimer(this);
}

void TTimer::restart() {
    rearm();
}

void TTimer::SetInterval(unsigned Interval) {
    if (Interval == interval_)
        return;
    interval_ = Interval;
    rearm();
}

void TTimer::rearm(bool atOnce) {
    armed_ = enabled_ && interval_ != 0;
    if (armed_) {
        const int64_t periodUs = periodUs_ != 0 ? int64_t{periodUs_} : int64_t{interval_} * 1000;
        // A schedule that started a period ago has its first tick due now.
        const int64_t nowUs = g_get_monotonic_time();
        schedule_ = TimerSchedule(atOnce ? nowUs - periodUs : nowUs, periodUs, catchUpUs_);
        static uint64_t armings = 0;
        armedOrder_ = ++armings;
    }
    TimerClock::get().update();
}

void TTimer::tick() {
    // No ticks while an error is being reported: a held key could otherwise turn one bad
    // input into a second error.
    if (!OnTimer || (!TicksWhileReporting && Application && Application->reporting()))
        return;
    OnTimer(this);
}
