// TTimer.cpp: a periodic timer as a GLib source with an absolute ready time.
#include "TTimer.h"

#include <cstdint>
#include <glib.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Guard.h"
#include "TApplication.h"
#include "TimerSchedule.h"

// GLib's own periodic timeout re-arms from the moment of dispatch, so each tick's lateness
// shifts all later ones; a ready time taken from a fixed schedule does not drift. GLib turns a
// ready time into a poll timeout rounded up to the millisecond, so each tick would also wake up
// to 1 ms late; a timerfd at the same absolute time wakes the poll within microseconds. The
// ready time stays as well, and is all there is when no timerfd can be made.
struct TTimer::Source {
    GSource base;
    TTimer* owner;
    int wakeFd; // -1 when none

    void armAt(int64_t dueUs);
    void drainWake() const;
    static void finalize(GSource* source) noexcept;
};

// Both clocks are CLOCK_MONOTONIC: GLib's monotonic time is that clock in microseconds.
void TTimer::Source::armAt(int64_t dueUs) {
    g_source_set_ready_time(&base, dueUs);
    if (wakeFd < 0)
        return;
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(dueUs / 1000000);
    at.it_value.tv_nsec = static_cast<long>(dueUs % 1000000) * 1000;
    // An all-zero time would disarm the timerfd instead.
    if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0)
        at.it_value.tv_nsec = 1;
    timerfd_settime(wakeFd, TFD_TIMER_ABSTIME, &at, nullptr);
}

void TTimer::Source::drainWake() const {
    if (wakeFd < 0)
        return;
    uint64_t expirations = 0;
    // Non-blocking: nothing to read (EAGAIN) when the ready time came first.
    [[maybe_unused]] const ssize_t n = read(wakeFd, &expirations, sizeof expirations);
}

void TTimer::Source::finalize(GSource* source) noexcept {
    const int fd = reinterpret_cast<Source*>(source)->wakeFd;
    if (fd >= 0)
        close(fd);
}

TTimer::TTimer() = default;

TTimer::~TTimer() {
    disarm();
}

void TTimer::SetEnabled(bool Enabled) {
    if (Enabled == enabled_)
        return;
    enabled_ = Enabled;
    rearm();
}

void TTimer::SetInterval(unsigned Interval) {
    if (Interval == interval_)
        return;
    interval_ = Interval;
    rearm();
}

void TTimer::rearm() {
    disarm();
    if (!enabled_ || interval_ == 0)
        return;
    static GSourceFuncs funcs = {nullptr,           nullptr, &TTimer::dispatch,
                                 &Source::finalize, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Source));
    auto* s = reinterpret_cast<Source*>(source);
    s->owner = this;
    s->wakeFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (s->wakeFd >= 0)
        g_source_add_unix_fd(source, s->wakeFd, G_IO_IN);
    schedule_ = std::make_unique<TimerSchedule>(g_get_monotonic_time(), int64_t{interval_} * 1000);
    s->armAt(schedule_->due());
    g_source_attach(source, nullptr);
    source_ = source;
}

void TTimer::disarm() noexcept {
    if (!source_)
        return;
    // Safe while this source is being dispatched: GLib keeps its own reference until then,
    // and a destroyed source is never dispatched again.
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
}

int TTimer::dispatch(GSource* source, GSourceFunc, gpointer) noexcept {
    auto* s = reinterpret_cast<Source*>(source);
    TTimer* timer = s->owner;
    // Schedule the next tick first: the handler may disarm or re-arm this timer. GLib does not
    // dispatch a source again while its dispatch runs (nor polls its fd), so ticks of one source
    // never overlap.
    s->drainWake();
    s->armAt(timer->schedule_->advance(g_get_monotonic_time()));
    runGuarded([&] { timer->tick(); });
    return G_SOURCE_CONTINUE;
}

void TTimer::tick() {
    // No ticks while an error is being reported: a held key could otherwise turn one bad
    // input into a second error.
    if (!OnTimer || (Application && Application->Reporting()))
        return;
    OnTimer(this);
}
