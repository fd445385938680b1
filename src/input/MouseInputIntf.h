// MouseInputIntf.h: the abstract mouse-input class: pointer motion and button events.
#pragma once

#include <cstdint>
#include <optional>

#include "Types.h"

class TControl;

// The public operations are fixed sequences over the three virtual ones. Each hold of the
// modifier keys in Shift (Ctrl, Alt, Shift; other members are ignored) goes through
// GlobalKeyInput, and most operations process pending GUI events before they return, so other
// handlers can run in between. X, Y are screen coordinates unless a Control is given; then
// they are client coordinates of that control.
class TMouseInput : public TObject {
public:
    // Hold; motion; release; process events. These three return whether their event reached
    // the X server.
    bool MovePointer(TShiftState Shift, int32_t X, int32_t Y);
    // Hold; button down; release; process events.
    bool PressButton(TMouseButton Button, TShiftState Shift);
    // Hold; button up; release; process events.
    bool ReleaseButton(TMouseButton Button, TShiftState Shift);
    // Hold; motion; button down; release; and no event processing.
    void PressButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void PressButton(TMouseButton Button, TShiftState Shift, const TControl& Control, int32_t X,
                     int32_t Y);
    // MovePointer, then ReleaseButton.
    void ReleaseButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void ReleaseButton(TMouseButton Button, TShiftState Shift, const TControl& Control, int32_t X,
                       int32_t Y);
    // PressButton, then ReleaseButton; the point forms move first.
    void ClickButton(TMouseButton Button, TShiftState Shift);
    void ClickButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void ClickButton(TMouseButton Button, TShiftState Shift, const TControl& Control, int32_t X,
                     int32_t Y);
    // Two clicks with no pause between; the point forms move first.
    void DoubleClickButton(TMouseButton Button, TShiftState Shift);
    void DoubleClickButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void DoubleClickButton(TMouseButton Button, TShiftState Shift, const TControl& Control,
                           int32_t X, int32_t Y);
    // Along the straight line from the pointer to (X, Y) in steps of 20 ms, processing events
    // while it waits; then one motion to (X, Y) itself. Takes at least Duration ms; Duration 0
    // or negative is the single motion.
    void MovePointer(TShiftState Shift, int32_t X, int32_t Y, int32_t Duration);
    void MovePointer(TShiftState Shift, const TControl& Control, int32_t X, int32_t Y,
                     int32_t Duration);
    // Stepped motion by (DX, DY) from the pointer; the sums wrap at 32 bits.
    void MovePointerBy(TShiftState Shift, int32_t DX, int32_t DY, int32_t Duration);

    // Releases every button pressed here and not yet released (a release that could not be
    // sent leaves its button on the list). For an end that cannot wait for
    // the click under way, such as the loss of the X connection: events are processed between a
    // press and its release, and the end may come from inside them.
    void ReleaseHeldButtons() noexcept;

    // Where the pointer was when the server took the last motion sent here, where this input can
    // tell: a move of the user's that came just before that motion shows there. Nothing before
    // the first motion, or when the last one did not reach the server.
    virtual std::optional<TPoint> PointerBeforeLastMotion() const { return std::nullopt; }

protected:
    // Each returns whether the request went to the X server; false when nothing was sent.
    virtual bool SendButtonPress(TMouseButton Button) = 0;
    virtual bool SendPointerMotion(int32_t X, int32_t Y) = 0;
    virtual bool SendButtonRelease(TMouseButton Button) = 0;

private:
    bool sendPress(TMouseButton button);
    bool sendRelease(TMouseButton button);

    unsigned heldButtons_ = 0; // bit n: TMouseButton n is down
};
