// XMouseInput.cpp: pointer motion and button events as XTest requests.
#include "XMouseInput.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>

#include "XDisplay.h"
#include "XcbConnection.h"

namespace {

// A release only undoes one of our presses, so it must not wait for a connection of its own:
// while the server refuses new clients or the process has no descriptor left, a press already
// sent would hold the button down for the whole desktop, and the tool could end with it down. It
// goes over the window's connection then, which needs no new descriptor and no place in the
// server's client table. A press or a motion never does: a click that cannot have its own
// connection waits, and says why. (The move back needs no such help: it is a warp on the
// window's connection.)
bool send(bool restores, uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
    if (XcbConnection::open().fakeInput(type, detail, x, y))
        return true;
    if (!restores)
        return false;
    Display* window = windowDisplay();
    return window && fakeInput(XGetXCBConnection(window), type, detail, x, y);
}

uint8_t xButton(TMouseButton button) {
    // A button outside the map is a caller's mistake: at() throws before anything is opened.
    return static_cast<uint8_t>(XButtonMap.at(button));
}

} // namespace

bool TXMouseInput::SendButtonPress(TMouseButton Button) {
    return send(false, XCB_BUTTON_PRESS, xButton(Button));
}

bool TXMouseInput::SendButtonRelease(TMouseButton Button) {
    return send(true, XCB_BUTTON_RELEASE, xButton(Button));
}

bool TXMouseInput::SendPointerMotion(int32_t X, int32_t Y) {
    // The request carries 16-bit coordinates. Cut to the low 16 bits (as Xlib's
    // XTestFakeMotionEvent does), a far coordinate would wrap onto some other spot of the screen;
    // held at the nearer end, it stops at the screen's edge as the server clamps it.
    constexpr uint8_t kAbsolute = 0;
    const auto to16 = [](int32_t v) {
        return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    };
    std::optional<TPoint> before;
    const bool sent =
        XcbConnection::open().fakeInput(XCB_MOTION_NOTIFY, kAbsolute, to16(X), to16(Y), &before);
    beforeLastMotion_ = sent ? before : std::nullopt;
    return sent;
}

std::unique_ptr<TMouseInput> NewXMouseInput() {
    return std::make_unique<TXMouseInput>();
}
