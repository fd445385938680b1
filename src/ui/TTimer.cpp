// TTimer.cpp: a periodic timer as a GLib source with an absolute ready time.
#include "TTimer.h"

#include <glib.h>

#include "Guard.h"
#include "TApplication.h"
#include "TimerSchedule.h"

// GLib's own periodic timeout re-arms from the moment of dispatch, so each tick's lateness
// shifts all later ones; a ready time taken from a fixed schedule does not drift.
struct TTimer::Source {
    GSource base;
    TTimer* owner;
};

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
    static GSourceFuncs funcs = {nullptr, nullptr, &TTimer::dispatch, nullptr, nullptr, nullptr};
    GSource* source = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source)->owner = this;
    schedule_ = std::make_unique<TimerSchedule>(g_get_monotonic_time(), int64_t{interval_} * 1000);
    g_source_set_ready_time(source, schedule_->due());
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
    TTimer* timer = reinterpret_cast<Source*>(source)->owner;
    // Schedule the next tick first: the handler may disarm or re-arm this timer. GLib does not
    // dispatch a source again while its dispatch runs, so ticks of one source never overlap.
    g_source_set_ready_time(source, timer->schedule_->advance(g_get_monotonic_time()));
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
