// ClickCycle.cpp: the click's steps, the wait for a held release, and the way home.
#include "ClickCycle.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

using Wake = ClickDevices::Wake;

namespace {

// The server keeps the pointer on the screen: a motion beyond an edge stops at it. A size of 0
// is not known, and nothing is clamped then.
TPoint clampInto(TPoint p, TPoint screen) {
    if (screen.X <= 0 || screen.Y <= 0)
        return p;
    return {std::clamp(p.X, 0, screen.X - 1), std::clamp(p.Y, 0, screen.Y - 1)};
}

} // namespace

void ClickCycle::begin(TPoint target, uint32_t delayMs) {
    target_ = target;
    minGapMs_ = delayMs / 2;
    // As if the last press were a gap ago: the run's first click waits for nothing.
    lastPressMs_ = devices_.nowMs() - minGapMs_;
    screenKnown_ = false;
    clickHeld_ = false;
    owedCount_ = 0;
    ++run_;
}

void ClickCycle::stop() {
    clickHeld_ = false;
    owedCount_ = 0;
    // The wake armed for the click held back would bring the pointer home before the last
    // click's settle time is over. A click under way arms its own when it ends.
    if (!busy_)
        rearm();
}

void ClickCycle::owe() {
    if (owedCount_ == kMaxOwed) {
        owedFirst_ = (owedFirst_ + 1) % kMaxOwed;
        --owedCount_;
    }
    owedAtMs_[(owedFirst_ + owedCount_) % kMaxOwed] = devices_.nowMs();
    ++owedCount_;
}

// The oldest owed click that is not too late yet, taken off the ring; those that are go.
bool ClickCycle::takeOwed() {
    const uint32_t now = devices_.nowMs();
    while (owedCount_ > 0) {
        const uint32_t lateMs = now - owedAtMs_[owedFirst_];
        owedFirst_ = (owedFirst_ + 1) % kMaxOwed;
        --owedCount_;
        if (lateMs <= kCatchUpMs)
            return true;
    }
    return false;
}

// A click that would come sooner than half a delay after the last press waits, held, for the
// rest of that gap.
bool ClickCycle::heldForGap() {
    const uint32_t since = devices_.nowMs() - lastPressMs_;
    if (since >= minGapMs_)
        return false;
    clickHeld_ = true;
    devices_.wakeIn(minGapMs_ - since);
    return true;
}

bool ClickCycle::atRest() const {
    return !busy_ && !clickHeld_ && !releaseOwed_ && !pointerPlaced_;
}

bool ClickCycle::releaseHeld(const PointerReading& reading) {
    return pointerPlaced_ && !releaseOwed_ && reading.leftDown &&
           devices_.nowMs() - releasedAtMs_ < kMaxHeldMs;
}

bool ClickCycle::placedByUs(const PointerReading& reading) {
    if (!pointerPlaced_)
        return false;
    if (reading.position == placed_)
        return true;
    // A screen that changed size under the click moved the pointer, not the user: one that shrank
    // pushed it in at its new edge, and one that grew before our motion arrived let it go beyond
    // the edge we knew.
    screen_ = devices_.screenSize();
    screenKnown_ = true;
    if (screen_ == placedScreen_)
        return false;
    for (const TPoint byServer : {clampInto(placed_, screen_), clampInto(aimed_, screen_)}) {
        if (reading.position == byServer) {
            placed_ = byServer;
            placedScreen_ = screen_;
            return true;
        }
    }
    return false;
}

void ClickCycle::due() {
    // Inside our own sends (another timer's click or the move back), or behind a click held
    // back: made right after them.
    if (busy_ || clickHeld_) {
        if (clickHeld_)
            owe();
        clickHeld_ = true;
        return;
    }
    if (releaseOwed_ && !sendRelease())
        return;
    // A tick that the timer makes up right after the last: this click comes a gap later.
    if (heldForGap())
        return;
    // After an owed release has gone out: the reading must show it.
    reading_ = devices_.readPointer();
    // A window manager that grabs the button synchronously (to focus or raise on click) freezes
    // the pointer until it answers, and the server drops a press queued behind the frozen one,
    // release and all. So the click waits until the server reports the button up.
    if (releaseHeld(reading_)) {
        clickHeld_ = true;
        devices_.setWake(Wake::Poll);
        return;
    }
    click(reading_);
}

void ClickCycle::click(const PointerReading& reading) {
    clickHeld_ = false;
    // Where the user left the pointer, unless it is still where the last click put it.
    const bool away = placedByUs(reading);
    if (!away)
        saved_ = reading.position;
    if (!count_.take()) {
        // None left for it: the run ends here, and the last click made keeps its settle time.
        stop();
        return;
    }
    const unsigned run = run_;
    // Before any event processing, so that nothing nested sees the pointer as home, and no move
    // back lands between press and release.
    busy_ = true;
    devices_.setWake(Wake::Never);
    if (!screenKnown_) {
        screen_ = devices_.screenSize();
        screenKnown_ = true;
    }
    const TPoint aimedBefore = std::exchange(aimed_, target_);
    placed_ = clampInto(target_, screen_);
    placedScreen_ = screen_;
    pointerPlaced_ = true;
    moveBackHeld_ = false;
    const auto notMade = [&] {
        if (run == run_)
            count_.giveBack();
    };
    // No motion onto the spot the pointer is on: it would move nothing and costs an event. A
    // target beyond the screen's edge is never that spot, so each click sends its motion: once
    // the screen has grown, the next click reaches the target.
    TPoint before = reading.position;
    const bool onTarget = reading.position == target_ || devices_.movePointer(target_, before);
    // The user moved the pointer after the reading, just before our motion: home is where they
    // put it.
    if (!(before == reading.position))
        saved_ = before;
    if (!onTarget) {
        // The pointer stays where it was: home, or where the last click left it.
        pointerPlaced_ = away;
        placed_ = reading.position;
        aimed_ = aimedBefore;
        notMade();
    } else if (!devices_.pressLeft()) {
        notMade();
    } else {
        lastPressMs_ = devices_.nowMs();
        releaseOwed_ = true;
        sendRelease();
    }
    // A click that fell due meanwhile follows, once the server has let this one through. Not
    // after a stop or a new start inside the sends: a stop drops what is owed, a start begins
    // afresh.
    if (run == run_ && !clickHeld_ && takeOwed())
        clickHeld_ = true;
    busy_ = false;
    rearm();
}

bool ClickCycle::sendRelease() {
    // A wake nested in the release's event processing must not send it a second time.
    const bool wasBusy = std::exchange(busy_, true);
    const bool sent = devices_.releaseLeft();
    busy_ = wasBusy;
    if (!sent)
        return false;
    releaseOwed_ = false;
    releasedAtMs_ = devices_.nowMs();
    return true;
}

// The next wake after our own sends: a click that fell due meanwhile at once (or once half a
// delay has passed since the last), else the settle. At once, not a poll later: at a fast run's
// delay such a click is the next one on the schedule, and its release is through more often
// than not.
void ClickCycle::rearm() {
    if (clickHeld_) {
        if (!heldForGap())
            devices_.setWake(Wake::Soon);
    } else if (pointerPlaced_ || releaseOwed_)
        devices_.setWake(Wake::Settle);
    else
        devices_.setWake(Wake::Never);
}

void ClickCycle::wake() {
    if (busy_)
        return;
    if (releaseOwed_ && !sendRelease()) {
        devices_.setWake(Wake::Settle);
        return;
    }
    if (!clickHeld_ && !pointerPlaced_) {
        devices_.setWake(Wake::Never);
        return;
    }
    if (clickHeld_ && heldForGap())
        return;
    const PointerReading reading = devices_.readPointer();
    // The release is still held back: a move back now would reach the application before it and
    // undo the click, and a press now would be dropped.
    if (releaseHeld(reading)) {
        moveBackHeld_ = true;
        devices_.setWake(clickHeld_ ? Wake::Poll : Wake::Settle);
        return;
    }
    if (clickHeld_) {
        reading_ = reading;
        click(reading);
        return;
    }
    // Once a held release is through, the application gets its settle time too.
    if (moveBackHeld_) {
        moveBackHeld_ = false;
        devices_.setWake(Wake::Settle);
        return;
    }
    goHome(reading);
}

// Only while the pointer is where the click left it. One that the user moved, at any step of the
// click, stays where they put it, and that is home from then on.
void ClickCycle::goHome(const PointerReading& reading) {
    if (placedByUs(reading)) {
        moveBack();
        return;
    }
    saved_ = reading.position;
    pointerPlaced_ = false;
    moveBackFailed_ = false;
    rearm();
}

void ClickCycle::moveBack() {
    busy_ = true;
    pointerPlaced_ = false;
    moveBackFailed_ = false;
    // The reading that sent us here is already old: a motion of the user's can reach the server
    // after it and before the move back. So the server itself checks that the pointer is still
    // where we left it.
    if (!devices_.movePointerIfAt(placed_, saved_)) {
        pointerPlaced_ = true;
        moveBackFailed_ = true;
    }
    busy_ = false;
    rearm();
}

void ClickCycle::endRun() {
    stop();
    if (busy_ || !moveBackFailed_)
        return;
    const PointerReading reading = devices_.readPointer();
    if (releaseHeld(reading))
        return;
    goHome(reading);
}

void ClickCycle::finish() {
    clickHeld_ = false;
    owedCount_ = 0;
    // The click under way completes and arms the wake that brings the pointer home.
    if (busy_)
        return;
    if (releaseOwed_ && !sendRelease()) {
        devices_.setWake(Wake::Settle);
        return;
    }
    if (pointerPlaced_)
        goHome(devices_.readPointer());
}
