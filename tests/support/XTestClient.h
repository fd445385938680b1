// XTestClient.h: the test's own X connection: fakes input with XTEST and inspects the server.
#pragma once

// gtest before Xlib: Xlib #defines None and Bool, which gtest's headers use as names. Including
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "TestXlib.h"

namespace twtest {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct WindowRect {
    int x = 0, y = 0; // root coordinates of the inside of the border
    int width = 0, height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Collects the X errors of one display while it lives (errors of other displays go to the
// previous handler); restores the previous handler when destroyed. Single-threaded use.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    ~XErrorTrap();
    // XSync, then the first error code seen (Success = 0 if none).
    int sync();

private:
    Display* display_;
    XErrorTrap* previousTrap_;
    int (*previousHandler_)(Display*, XErrorEvent*);
    int error_ = 0;
    static int handler(Display*, XErrorEvent*);
    static XErrorTrap* current_;
};

// Owns a Display* (XCloseDisplay in the destructor). Throws std::runtime_error when the display
// cannot be opened or has no XTEST. Every input method XSyncs, so the server has handled the
// request when it returns. XTestGrabControl is on: server grabs by others do not block us.
class XTestClient {
public:
    // display: ":N", or empty for $DISPLAY.
    explicit XTestClient(const std::string& display = {});
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;
    ~XTestClient();

    Display* display() const { return display_; }
    Window root() const;

    // The pointer position on the root window (XQueryPointer).
    ScreenPoint pointer();
    // XTestFakeMotionEvent to root coordinates.
    void warpPointer(int x, int y);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);
    // pressButton + releaseButton.
    void click(unsigned button = 1);

    // The first keycode carrying keysym in the server's current map; 0 if none.
    KeyCode keycodeFor(KeySym keysym);
    // XTestFakeKeyEvent on keycodeFor(keysym); throws std::runtime_error when it is not mapped.
    void pressKey(KeySym keysym);
    void releaseKey(KeySym keysym);
    void tapKey(KeySym keysym);
    void pressKeycode(unsigned keycode);
    void releaseKeycode(unsigned keycode);

    void sync();
    void flush();

    // Clients connected to the server, this connection included (X-Resource extension).
    int clientCount();

    // Absolute geometry (XGetGeometry + XTranslateCoordinates); nothing if the window is gone.
    std::optional<WindowRect> windowGeometry(Window window);
    // Map state is IsViewable (it and all its ancestors are mapped).
    bool isViewable(Window window);
    // _NET_WM_NAME (UTF-8) or else WM_NAME; nothing if neither is set or the window is gone.
    std::optional<std::string> windowName(Window window);
    // Depth-first search of the whole tree from the root; 0 / empty if none.
    Window findWindowByName(const std::string& title);
    std::vector<Window> findWindowsByName(const std::string& title);
    // Polls findWindowByName (and viewability when viewableOnly) until found; 0 on timeout.
    Window waitForWindow(const std::string& title,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10),
                         bool viewableOnly = true);
    // A WM_PROTOCOLS/WM_DELETE_WINDOW ClientMessage, as a window manager sends on close.
    void sendDeleteWindow(Window window);

    // Sets NoSymbol wherever keysym appears in the server's keyboard map (XChangeKeyboardMapping),
    // and refreshes this client's map. Returns how many keycodes were changed.
    int setKeyboardMappingWithout(KeySym keysym);

private:
    // XTestFakeButtonEvent or XTestFakeKeyEvent: one press or release, then XSync.
    using FakeEvent = int (*)(Display*, unsigned, Bool, unsigned long);
    void fake(FakeEvent send, unsigned detail, bool press);
    // keycodeFor, or std::runtime_error when no key carries the keysym.
    KeyCode mappedKeycode(KeySym keysym);

    Display* display_ = nullptr;
};

} // namespace twtest
