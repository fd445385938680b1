// XMouseInput.cpp: pointer motion and button events as XTest requests.
#include "XMouseInput.h"

#include <algorithm>
#include <cstdint>

#include <xcb/xcb.h>

#include "XcbConnection.h"

namespace {

bool sendButton(TMouseButton button, uint8_t type) {
    // A button outside the map is a caller's mistake: at() throws before anything is opened.
    const auto xButton = static_cast<uint8_t>(XButtonMap.at(button));
    return XcbConnection::open().fakeInput(type, xButton);
}

} // namespace

bool TXMouseInput::SendButtonPress(TMouseButton Button) {
    return sendButton(Button, XCB_BUTTON_PRESS);
}

bool TXMouseInput::SendButtonRelease(TMouseButton Button) {
    return sendButton(Button, XCB_BUTTON_RELEASE);
}

bool TXMouseInput::SendPointerMotion(int32_t X, int32_t Y) {
    // The request carries 16-bit coordinates. Cut to the low 16 bits (as Xlib's
    // XTestFakeMotionEvent does), a far coordinate would wrap onto some other spot of the screen;
    // held at the nearer end, it stops at the screen's edge as the server clamps it.
    constexpr uint8_t kAbsolute = 0;
    const auto to16 = [](int32_t v) {
        return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    };
    return XcbConnection::open().fakeInput(XCB_MOTION_NOTIFY, kAbsolute, to16(X), to16(Y));
}

std::unique_ptr<TMouseInput> NewXMouseInput() {
    return std::make_unique<TXMouseInput>();
}
