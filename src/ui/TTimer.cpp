// TTimer.cpp: a periodic timer as a GLib source with an absolute ready time.
#include "TTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

#include <glib.h>

#include "Guard.h"
#include "TApplication.h"
#include "TimerSchedule.h"

// GLib's own periodic timeout re-arms from the moment of dispatch, so each tick's lateness
// shifts all later ones; a ready time taken from a fixed schedule does not drift.
//
// GLib turns a ready time into a poll timeout rounded up to the millisecond, so each tick would
// also wake up to 1 ms late. A timerfd at the same absolute time wakes the poll within
// microseconds. It sits in a source of its own that only wakes the loop and is never dispatched:
// a source's own fds leave the poll set and rejoin it around each of its dispatches, and each of
// those changes costs the idle loop an extra wake-up.
struct TTimer::Source {
    GSource base;
    TTimer* owner;
};

namespace {

struct Waker {
    GSource base;
    GPollFD poll;
};

// Empties the timerfd once it has fired; the timer's own ready time then makes it ready. Like
// finalizeWaker, it reaches none of our code that could throw, so it needs no guard.
int checkWaker(GSource* source) noexcept {
    auto* waker = reinterpret_cast<Waker*>(source);
    if (waker->poll.revents & G_IO_IN) {
        uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t n = read(waker->poll.fd, &expirations, sizeof expirations);
    }
    return FALSE;
}

void finalizeWaker(GSource* source) noexcept {
    close(reinterpret_cast<Waker*>(source)->poll.fd);
}

// Empty when no timerfd could be made; the timer then wakes at GLib's rounded time.
GlibSource newWaker() {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return {};
    static GSourceFuncs funcs = {nullptr, &checkWaker, nullptr, &finalizeWaker, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Waker));
    auto* waker = reinterpret_cast<Waker*>(source);
    waker->poll = {fd, G_IO_IN, 0};
    g_source_add_poll(source, &waker->poll);
    return GlibSource::attach(source);
}

} // namespace

// Both clocks are CLOCK_MONOTONIC: GLib's monotonic time is that clock in microseconds.
void TTimer::armAt(GSource* source, int64_t dueUs) {
    g_source_set_ready_time(source, dueUs);
    if (!waker_.get())
        return;
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(dueUs / 1000000);
    at.it_value.tv_nsec = static_cast<long>(dueUs % 1000000) * 1000;
    // An all-zero time would disarm the timerfd instead.
    if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0)
        at.it_value.tv_nsec = 1;
    timerfd_settime(reinterpret_cast<Waker*>(waker_.get())->poll.fd, TFD_TIMER_ABSTIME, &at,
                    nullptr);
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
    if (const TNotifyEvent& changed = enabled_ ? OnStartTimer : OnStopTimer)
        changed(this);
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
    static GSourceFuncs funcs = {nullptr, nullptr, &TTimer::dispatch, nullptr, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source)->owner = this;
    waker_ = newWaker();
    const int64_t periodUs = periodUs_ != 0 ? int64_t{periodUs_} : int64_t{interval_} * 1000;
    schedule_ = std::make_unique<TimerSchedule>(g_get_monotonic_time(), periodUs);
    // Set before attaching, so that the loop is not woken for it.
    armAt(source, schedule_->due());
    source_ = GlibSource::attach(source);
}

void TTimer::disarm() noexcept {
    // Safe while this source is being dispatched: GLib keeps its own reference until then,
    // and a destroyed source is never dispatched again. The waker stops at once.
    waker_.reset();
    source_.reset();
}

int TTimer::dispatch(GSource* source, GSourceFunc, gpointer) noexcept {
    TTimer* timer = reinterpret_cast<Source*>(source)->owner;
    // Schedule the next tick first: the handler may disarm or re-arm this timer. GLib does not
    // dispatch a source again while its dispatch runs, so ticks of one source never overlap.
    runGuarded([&] {
        timer->armAt(source, timer->schedule_->advance(g_get_monotonic_time()));
        timer->tick();
    });
    return G_SOURCE_CONTINUE;
}

void TTimer::tick() {
    // No ticks while an error is being reported: a held key could otherwise turn one bad
    // input into a second error.
    if (!OnTimer || (!TicksWhileReporting && Application && Application->reporting()))
        return;
    OnTimer(this);
}
