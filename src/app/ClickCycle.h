// ClickCycle.h: one click's way to the target and back home, and what keeps it whole when the
// window manager or the X server gets in the way.
#pragma once

#include <cstdint>

#include "Types.h"

// What the pointer reads, in one query of the server.
struct PointerReading {
    TPoint position;
    // The server still holds button 1 down: also while a window manager's synchronous grab
    // holds our release back.
    bool leftDown = false;
};

// The pointer, the clock, the mouse and one timer, as the click uses them.
class ClickDevices {
public:
    ClickDevices() = default;
    ClickDevices(const ClickDevices&) = delete;
    ClickDevices& operator=(const ClickDevices&) = delete;
    virtual ~ClickDevices() = default;

    virtual PointerReading readPointer() = 0;
    // Screen 0's size in pixels, where every motion goes and the server keeps the pointer; a
    // query of its own, asked at a run's first click and when the pointer is not where the last
    // click put it.
    virtual TPoint screenSize() = 0;
    // Milliseconds of a monotonic clock, compared by unsigned difference.
    virtual uint32_t nowMs() = 0;
    // Each returns whether the event reached the server. Each may run other handlers (events are
    // processed after it), ClickCycle's own among them. The motion sets `from` to where the
    // pointer was when the server took it, where that is known, and leaves it as it was if not.
    virtual bool movePointer(TPoint to, TPoint& from) = 0;
    // To `to` only if the pointer is at `from` when the server takes the request: the server
    // tells, so a motion of the user's that comes first, however shortly, is never undone.
    // Whether the pointer moved is not known.
    virtual bool movePointerIfAt(TPoint from, TPoint to) = 0;
    virtual bool pressLeft() = 0;
    virtual bool releaseLeft() = 0;
    // When ClickCycle::wake is to be called: not at all, after each settle time (kSettleMs unless
    // the window sets another), counted from now, every held-release poll (kHeldPollUs), or as
    // soon as the loop is free and then every poll.
    enum class Wake { Never, Settle, Poll, Soon };
    virtual void setWake(Wake when) = 0;
    // ClickCycle::wake once, in `ms` milliseconds, instead of any wake set before.
    virtual void wakeIn(uint32_t ms) = 0;
};

// The run's count of clicks, kept by the window.
class ClickCount {
public:
    ClickCount() = default;
    ClickCount(const ClickCount&) = delete;
    ClickCount& operator=(const ClickCount&) = delete;
    virtual ~ClickCount() = default;

    // Takes one click off the count for the click about to be made; false when none is left.
    virtual bool take() = 0;
    // The click just taken could not be made: its press never reached the server.
    virtual void giveBack() = 0;
};

class ClickCycle {
public:
    // After each release the pointer stays on the target this long, so that an application that
    // looks where the pointer is when it handles the release still takes it as a click.
    static constexpr unsigned kSettleMs = 10;
    // While the server still holds our release back, it is asked again this often, in
    // microseconds: a window manager lets a release through within a fraction of a millisecond,
    // and a poll any slower would cost a click at 1 ms a whole tick.
    static constexpr unsigned kHeldPollUs = 50;
    // A button held down longer than this after our release is the user's, not ours.
    static constexpr uint32_t kMaxHeldMs = 1000;
    // A click that fell due while another was under way or held back is made as soon as it can
    // be, while it is at most this late: the stretches in which a window manager or a browser
    // answers late (tens of milliseconds at a time, at a fast run's delay) then cost the run no
    // click. Later than this (a stop, a pause of the machine), it is skipped.
    static constexpr uint32_t kCatchUpMs = 1000;

    ClickCycle(ClickDevices& devices, ClickCount& count) : devices_(devices), count_(count) {}

    // The start of a run at target, a click due every delayMs: a wait that a stop cut short
    // does not carry over.
    void begin(TPoint target, uint32_t delayMs = 0);
    // A click is due: made now, or as soon as the server has let the last release through. A
    // click held back that long is made by wake(); a due click that finds one under way or one
    // held back follows it, within kCatchUpMs. A click is never made sooner than half a delay
    // after the one before: a run that is behind catches up at twice its rate at most, and a
    // pause does not end in a burst of clicks.
    void due();
    // The run stops: a click held back is not made. The one under way completes, and the last
    // click made keeps its settle time.
    void stop();
    // The wake that devices.setWake asked for.
    void wake();
    // The run has ended: a move back that could not be sent is tried once more, now.
    void endRun();
    // The process ends or stops: what is still owed (the release, the move back) is sent now,
    // without waiting for the settle time. A failure leaves the wake armed to try again.
    void finish();
    // No click under way or held back, and nothing owed: the button is up and the pointer home.
    bool atRest() const;

    // The reading that the last due click started from.
    const PointerReading& lastReading() const { return reading_; }
    TPoint savedPoint() const { return saved_; }
    TPoint placedPoint() const { return placed_; }
    bool pointerPlaced() const { return pointerPlaced_; }

private:
    bool releaseHeld(const PointerReading& reading);
    bool placedByUs(const PointerReading& reading);
    void click(const PointerReading& reading);
    bool sendRelease();
    void rearm();
    void goHome(const PointerReading& reading);
    void moveBack();
    void owe();
    bool takeOwed();
    bool heldForGap();

    ClickDevices& devices_;
    ClickCount& count_;
    TPoint target_;
    PointerReading reading_;
    // Where the pointer goes back to after a click: where the user left it.
    TPoint saved_;
    // Where the last click put the pointer: aimed_, the target it moved to, as the server clamps
    // it into a screen of placedScreen_.
    TPoint placed_;
    TPoint aimed_;
    TPoint placedScreen_;
    // The screen's size as last asked: at a run's first click, and whenever the pointer is not
    // where we put it (a screen that changed size moves it, or puts it elsewhere).
    TPoint screen_;
    bool screenKnown_ = false;
    // From the move to the target until the move back has reached the server.
    bool pointerPlaced_ = false;
    // One of our sends is under way (a click or the move back): handlers run inside it.
    bool busy_ = false;
    // A press has gone out and its release has not.
    bool releaseOwed_ = false;
    // A due click waits for the last release to go through (or for our sends to end).
    bool clickHeld_ = false;
    // The move back has waited for a held release.
    bool moveBackHeld_ = false;
    // The last move back did not reach the server.
    bool moveBackFailed_ = false;
    // Counts the runs, so that a click that failed gives its count back only to its own run.
    unsigned run_ = 0;
    // When the last release was sent.
    uint32_t releasedAtMs_ = 0;
    // Half the run's delay, and when the run's last press went out.
    uint32_t minGapMs_ = 0;
    uint32_t lastPressMs_ = 0;
    // When the clicks that fell due behind the one held back or under way fell due, oldest
    // first; a ring, of which the oldest go when it is full: it holds what a run at 1 ms owes
    // within kCatchUpMs, also when it is behind and its timer's ticks come closer together.
    static constexpr unsigned kMaxOwed = 2048;
    uint32_t owedAtMs_[kMaxOwed] = {};
    unsigned owedFirst_ = 0;
    unsigned owedCount_ = 0;
};
