// MouseInputIntf.cpp: the mouse operations as sequences of the three sends.
#include "MouseInputIntf.h"

#include <algorithm>

#include "InputServices.h"
#include "ModifierHold.h"

namespace {

constexpr int32_t kStepMs = 20;

// Two's-complement wrap without the undefined behaviour of signed overflow.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The share step / remaining of the way from `from` to `to`. The product needs 64 bits (a
// distance of up to 2^32 times up to 20); the division truncates toward zero, and the
// conversion back keeps the low 32 bits (modular since C++20).
int32_t stepToward(int32_t from, int32_t to, int32_t step, int32_t remaining) {
    return static_cast<int32_t>(int64_t{from} +
                                int64_t{step} * (int64_t{to} - int64_t{from}) / remaining);
}

// Keeps the GUI alive while it waits; the unsigned difference stays right across the 32-bit
// wrap of the tick count.
void waitProcessing(uint32_t ms) {
    InputServices& services = inputServices();
    const uint32_t start = services.tickCount();
    while (static_cast<uint32_t>(services.tickCount() - start) < ms)
        services.processMessages();
}

TPoint toScreen(const TControl& control, int32_t x, int32_t y) {
    return inputServices().clientToScreen(control, {x, y});
}

constexpr unsigned bitOf(TMouseButton button) {
    return 1u << button;
}

} // namespace

bool TMouseInput::sendPress(TMouseButton button) {
    const bool sent = SendButtonPress(button);
    heldButtons_ |= bitOf(button);
    return sent;
}

bool TMouseInput::sendRelease(TMouseButton button) {
    // A release that never left keeps the button down in the server, so it stays on record for
    // the release at the end.
    const bool sent = SendButtonRelease(button);
    if (sent)
        heldButtons_ &= ~bitOf(button);
    return sent;
}

void TMouseInput::ReleaseHeldButtons() noexcept {
    for (const TMouseButton button : {mbLeft, mbRight, mbMiddle, mbExtra1, mbExtra2}) {
        if (!(heldButtons_ & bitOf(button)))
            continue;
        try {
            sendRelease(button);
        } catch (...) {
            // Dropped: the process is ending and nothing can be reported any more; one release
            // that fails must not keep the others from going out.
        }
    }
}

bool TMouseInput::MovePointer(TShiftState Shift, int32_t X, int32_t Y) {
    ModifierHold hold(Shift);
    const bool sent = SendPointerMotion(X, Y);
    hold.release();
    inputServices().processMessages();
    return sent;
}

bool TMouseInput::PressButton(TMouseButton Button, TShiftState Shift) {
    ModifierHold hold(Shift);
    const bool sent = sendPress(Button);
    hold.release();
    inputServices().processMessages();
    return sent;
}

bool TMouseInput::ReleaseButton(TMouseButton Button, TShiftState Shift) {
    ModifierHold hold(Shift);
    const bool sent = sendRelease(Button);
    hold.release();
    inputServices().processMessages();
    return sent;
}

void TMouseInput::PressButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    ModifierHold hold(Shift);
    SendPointerMotion(X, Y);
    sendPress(Button);
    hold.release();
}

void TMouseInput::PressButton(TMouseButton Button, TShiftState Shift, const TControl& Control,
                              int32_t X, int32_t Y) {
    const TPoint p = toScreen(Control, X, Y);
    PressButton(Button, Shift, p.X, p.Y);
}

void TMouseInput::ReleaseButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MovePointer(Shift, X, Y);
    ReleaseButton(Button, Shift);
}

void TMouseInput::ReleaseButton(TMouseButton Button, TShiftState Shift, const TControl& Control,
                                int32_t X, int32_t Y) {
    const TPoint p = toScreen(Control, X, Y);
    ReleaseButton(Button, Shift, p.X, p.Y);
}

void TMouseInput::ClickButton(TMouseButton Button, TShiftState Shift) {
    PressButton(Button, Shift);
    ReleaseButton(Button, Shift);
}

void TMouseInput::ClickButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MovePointer(Shift, X, Y);
    ClickButton(Button, Shift);
}

void TMouseInput::ClickButton(TMouseButton Button, TShiftState Shift, const TControl& Control,
                              int32_t X, int32_t Y) {
    const TPoint p = toScreen(Control, X, Y);
    ClickButton(Button, Shift, p.X, p.Y);
}

void TMouseInput::DoubleClickButton(TMouseButton Button, TShiftState Shift) {
    ClickButton(Button, Shift);
    ClickButton(Button, Shift);
}

void TMouseInput::DoubleClickButton(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    MovePointer(Shift, X, Y);
    DoubleClickButton(Button, Shift);
}

void TMouseInput::DoubleClickButton(TMouseButton Button, TShiftState Shift, const TControl& Control,
                                    int32_t X, int32_t Y) {
    const TPoint p = toScreen(Control, X, Y);
    DoubleClickButton(Button, Shift, p.X, p.Y);
}

void TMouseInput::MovePointer(TShiftState Shift, int32_t X, int32_t Y, int32_t Duration) {
    TPoint start = inputServices().cursorPos();
    for (int32_t remaining = Duration; remaining > 0;) {
        const int32_t step = std::min(remaining, kStepMs);
        waitProcessing(static_cast<uint32_t>(step));
        const TPoint p{stepToward(start.X, X, step, remaining),
                       stepToward(start.Y, Y, step, remaining)};
        MovePointer(Shift, p.X, p.Y);
        remaining -= step;
        start = p;
    }
    // Also after the steps, although the last one has arrived already.
    MovePointer(Shift, X, Y);
}

void TMouseInput::MovePointer(TShiftState Shift, const TControl& Control, int32_t X, int32_t Y,
                              int32_t Duration) {
    const TPoint p = toScreen(Control, X, Y);
    MovePointer(Shift, p.X, p.Y, Duration);
}

void TMouseInput::MovePointerBy(TShiftState Shift, int32_t DX, int32_t DY, int32_t Duration) {
    const TPoint p = inputServices().cursorPos();
    MovePointer(Shift, wrappingAdd(p.X, DX), wrappingAdd(p.Y, DY), Duration);
}
