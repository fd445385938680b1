// Platform.h: process services of the window layer: pointer position, tick count, web addresses.
#pragma once

#include <cstdint>
#include <string>

#include "Types.h"

// Pointer position in screen coordinates of the X screen that holds the pointer.
// Needs an initialised TApplication.
TPoint GetCursorPos();

// The mouse buttons the X server holds down, as ssLeft, ssRight and ssMiddle. It is the server's
// state, so a release still held back by another client's synchronous grab reads as down.
TShiftState GetMouseButtonState();

// Both of the above from one query of the server; the two above are read from it.
struct PointerState {
    TPoint position;
    TShiftState buttons;
};
PointerState pointerState();

// Width and height of X screen 0 as the server has it now (it changes with RandR), in pixels:
// where the synthetic motions go and the server keeps the pointer.
TPoint screenSize();

// Moves the pointer to `to` on screen 0 only if it is at `from` when the X server takes the
// request: the server checks, so a motion that reaches it first, from whatever client or device,
// is never undone. Sent on the toolkit's own connection, and back once the server has taken it;
// nothing tells whether it moved.
void warpPointerIfAt(TPoint from, TPoint to);

// Milliseconds from a monotonic clock, cut to 32 bits: compare readings by unsigned difference.
uint32_t GetTickCount();

// Starts the first browser program found on PATH ("xdg-open" first; with PATH unset, on the
// system's default search path) with Address as its only argument and does not wait for it. False
// when none was found; throws when one was found but could not be started.
bool OpenInBrowser(const std::string& Address);
