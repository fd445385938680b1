// XMouseInput.cpp: pointer motion and button events as XTest requests.
#include "XMouseInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "XDisplay.h"

namespace {

// XTest's delay argument: act at once, with no delay on the server.
constexpr unsigned long kNoDelay = 0;

void sendButton(TMouseButton button, bool press) {
    // A button outside the map is a caller's mistake: at() throws before anything is opened.
    const unsigned int xButton = XButtonMap.at(button);
    XDisplay display = XDisplay::open();
    if (!display)
        return;
    XTestFakeButtonEvent(display.get(), xButton, press ? True : False, kNoDelay);
    // Xlib buffers requests; without the flush the close would be the only thing that sends.
    XFlush(display.get());
}

} // namespace

void TXMouseInput::SendButtonPress(TMouseButton Button) {
    sendButton(Button, true);
}

void TXMouseInput::SendButtonRelease(TMouseButton Button) {
    sendButton(Button, false);
}

void TXMouseInput::SendPointerMotion(int32_t X, int32_t Y) {
    XDisplay display = XDisplay::open();
    if (!display)
        return;
    // Screen 0 explicitly, not -1 (the screen that holds the pointer): the coordinates are
    // always those of screen 0.
    XTestFakeMotionEvent(display.get(), 0, X, Y, kNoDelay);
    XFlush(display.get());
}

std::unique_ptr<TMouseInput> NewXMouseInput() {
    return std::make_unique<TXMouseInput>();
}
