// XMouseInput.cpp: pointer motion and button events as XTest requests.
#include "XMouseInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XDisplay.h"

namespace {

// XTest's delay argument: act at once, with no delay on the server.
constexpr unsigned long kNoDelay = 0;

bool sendButton(TMouseButton button, bool press) {
    // A button outside the map is a caller's mistake: at() throws before anything is opened.
    const unsigned int xButton = XButtonMap.at(button);
    XDisplay display = XDisplay::open();
    if (!display)
        return false;
    XTestFakeButtonEvent(display.get(), xButton, press ? True : False, kNoDelay);
    // Xlib buffers requests; without the flush the close would be the only thing that sends.
    XFlush(display.get());
    return true;
}

} // namespace

bool TXMouseInput::SendButtonPress(TMouseButton Button) {
    return sendButton(Button, true);
}

bool TXMouseInput::SendButtonRelease(TMouseButton Button) {
    return sendButton(Button, false);
}

bool TXMouseInput::SendPointerMotion(int32_t X, int32_t Y) {
    XDisplay display = XDisplay::open();
    if (!display)
        return false;
    // Screen 0 explicitly, not -1 (the screen that holds the pointer): the coordinates are
    // always those of screen 0.
    XTestFakeMotionEvent(display.get(), 0, X, Y, kNoDelay);
    XFlush(display.get());
    return true;
}

std::unique_ptr<TMouseInput> NewXMouseInput() {
    return std::make_unique<TXMouseInput>();
}
