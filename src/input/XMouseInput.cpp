// XMouseInput.cpp: pointer motion and button events as XTest requests.
#include "XMouseInput.h"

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
    // The request carries 16-bit coordinates; the conversion keeps the low 16 bits, as Xlib's
    // XTestFakeMotionEvent does.
    constexpr uint8_t kAbsolute = 0;
    return XcbConnection::open().fakeInput(XCB_MOTION_NOTIFY, kAbsolute, static_cast<int16_t>(X),
                                           static_cast<int16_t>(Y));
}

std::unique_ptr<TMouseInput> NewXMouseInput() {
    return std::make_unique<TXMouseInput>();
}
