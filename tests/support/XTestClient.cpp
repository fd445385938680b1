/*
 * Feeds pointer and key input to an X server through XTEST, and looks up windows, keycodes and
 * clients, over one connection of its own. The input methods end in sync(), so the server has
 * handled the request when they return. Lookups on windows that may vanish at any time run under
 * an XErrorTrap, which records X errors for its display instead of leaving them to the handler set
 * before. Traps nest through the static current_, which has no lock, so they must end in the
 * reverse order of their creation.
 */
#include "XTestClient.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include "WaitFor.h"

namespace twtest {

using namespace std::chrono_literals;

XErrorTrap* XErrorTrap::current_ = nullptr;

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), previousTrap_(current_), previousHandler_(nullptr) {
    XSync(display_, False); // errors of earlier requests are not ours
    previousHandler_ = XSetErrorHandler(&XErrorTrap::handler);
    current_ = this;
}

XErrorTrap::~XErrorTrap() {
    // Errors of requests still under way must arrive while this trap is in place; after the next
    // two lines they would go to the previous handler.
    XSync(display_, False);
    XSetErrorHandler(previousHandler_);
    current_ = previousTrap_;
}

// Requests without a reply report errors late, so a round trip is needed before error_ means
// anything. The code is never reset: once set, it is returned by later calls too.
int XErrorTrap::sync() {
    XSync(display_, False);
    return error_;
}

// Xlib passes no context, so the chain is walked from the innermost trap to the first one on the
// same display. That trap keeps only its first error, as later ones are often just consequences.
int XErrorTrap::handler(Display* display, XErrorEvent* event) {
    XErrorTrap* outermost = nullptr;
    for (XErrorTrap* t = current_; t; t = t->previousTrap_) {
        if (t->display_ == display) {
            if (t->error_ == 0)
                t->error_ = event->error_code;
            return 0;
        }
        outermost = t;
    }
    // Errors on a display without a trap go to the handler from before the outermost trap. An
    // inner trap's previousHandler_ is normally this very function, and calling it would recurse
    // without end.
    if (outermost && outermost->previousHandler_)
        return outermost->previousHandler_(display, event);
    return 0;
}

XTestClient::XTestClient(const std::string& display) {
    // A null name makes Xlib take the display from the DISPLAY variable.
    display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!display_)
        throw std::runtime_error("XTestClient: cannot open display '" + display + "'");
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        XCloseDisplay(display_);
        throw std::runtime_error("XTestClient: no XTEST extension on '" + display + "'");
    }
    // Lets this connection's requests go on while another client has grabbed the server.
    XTestGrabControl(display_, True);
    XSync(display_, False);
}

XTestClient::~XTestClient() {
    if (display_)
        XCloseDisplay(display_);
}

Window XTestClient::root() const {
    return DefaultRootWindow(display_);
}

ScreenPoint XTestClient::pointer() {
    Window rootRet, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(display_, root(), &rootRet, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

void XTestClient::warpPointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    sync();
}

void XTestClient::fake(FakeEvent send, unsigned detail, bool press) {
    // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so the
    // event happens at once.
    send(display_, detail, press ? True : False, CurrentTime);
    sync();
}

void XTestClient::pressButton(unsigned button) {
    fake(XTestFakeButtonEvent, button, true);
}

void XTestClient::releaseButton(unsigned button) {
    fake(XTestFakeButtonEvent, button, false);
}

// Both halves are queued before the one sync(), so no round trip separates press and release.
void XTestClient::click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

KeyCode XTestClient::keycodeFor(KeySym keysym) {
    // Asked of the server each time: Xlib's cached map may be stale after others changed it.
    int minKc = 0, maxKc = 0, perCode = 0;
    XDisplayKeycodes(display_, &minKc, &maxKc);
    KeySym* map =
        XGetKeyboardMapping(display_, static_cast<KeyCode>(minKc), maxKc - minKc + 1, &perCode);
    if (!map)
        return 0;
    KeyCode found = 0;
    // Columns form the outer loop, so a key that gives the keysym without modifiers wins over one
    // that needs Shift. The map has one row of perCode symbols per keycode: with minKc 8 and
    // perCode 4, keycode 10 in column 1 is at 2 * 4 + 1 = 9. Returns 0, which is no valid keycode,
    // if nothing matches.
    for (int col = 0; col < perCode && !found; ++col)
        for (int kc = minKc; kc <= maxKc && !found; ++kc)
            if (map[std::ptrdiff_t{kc - minKc} * perCode + col] == keysym)
                found = static_cast<KeyCode>(kc);
    XFree(map);
    return found;
}

void XTestClient::pressKeycode(unsigned keycode) {
    fake(XTestFakeKeyEvent, keycode, true);
}

void XTestClient::releaseKeycode(unsigned keycode) {
    fake(XTestFakeKeyEvent, keycode, false);
}

KeyCode XTestClient::mappedKeycode(KeySym keysym) {
    const KeyCode kc = keycodeFor(keysym);
    if (!kc)
        throw std::runtime_error("XTestClient: keysym " + std::to_string(keysym) +
                                 " is not mapped");
    return kc;
}

void XTestClient::pressKey(KeySym keysym) {
    pressKeycode(mappedKeycode(keysym));
}

void XTestClient::releaseKey(KeySym keysym) {
    releaseKeycode(mappedKeycode(keysym));
}

void XTestClient::tapKey(KeySym keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

void XTestClient::sync() {
    XSync(display_, False);
    // We select no events, but MappingNotify reaches every client: keep the queue empty.
    while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        // Keeps Xlib's cached keyboard map in step with the server's; other events are dropped.
        if (ev.type == MappingNotify)
            XRefreshKeyboardMapping(&ev.xmapping);
    }
}

void XTestClient::flush() {
    XFlush(display_);
}

// The count includes this connection.
int XTestClient::clientCount() {
    int eventBase, errorBase;
    if (!XResQueryExtension(display_, &eventBase, &errorBase))
        throw std::runtime_error("XTestClient: no X-Resource extension on the server");
    int n = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(display_, &n, &clients))
        throw std::runtime_error("XTestClient: XResQueryClients failed");
    if (clients)
        XFree(clients);
    return n;
}

std::optional<WindowRect> XTestClient::windowGeometry(Window window) {
    XErrorTrap trap(display_);
    Window rootRet, child;
    int x, y, ax = 0, ay = 0;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(display_, window, &rootRet, &x, &y, &w, &h, &border, &depth))
        return std::nullopt;
    // XGetGeometry gives a position relative to the parent, so the window's own origin is
    // translated to the root instead. Ignoring borders, a window at (5, 25) in a frame at (100,
    // 200) gives (105, 225).
    if (!XTranslateCoordinates(display_, window, rootRet, 0, 0, &ax, &ay, &child))
        return std::nullopt;
    if (trap.sync() != 0)
        return std::nullopt;
    return WindowRect{ax, ay, static_cast<int>(w), static_cast<int>(h)};
}

bool XTestClient::isViewable(Window window) {
    XErrorTrap trap(display_);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display_, window, &attrs) || trap.sync() != 0)
        return false;
    // IsViewable means that the window and all its ancestors are mapped; other windows may still
    // cover it.
    return attrs.map_state == IsViewable;
}

std::optional<std::string> XTestClient::windowName(Window window) {
    XErrorTrap trap(display_);
    Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so up to 65536 * 4 = 262144 bytes of the title are read.
    if (XGetWindowProperty(display_, window, netWmName, 0, 1 << 16, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        std::optional<std::string> name;
        if (type == utf8 && format == 8)
            name = std::string(reinterpret_cast<const char*>(data), count);
        // Data can be allocated even when the type is not the one asked for, so it is freed before
        // the fallback to WM_NAME.
        XFree(data);
        if (name)
            return name;
    }
    XTextProperty prop;
    std::memset(&prop, 0, sizeof prop);
    if (!XGetWMName(display_, window, &prop) || !prop.value) {
        trap.sync();
        return std::nullopt;
    }
    std::optional<std::string> name;
    char** list = nullptr;
    int n = 0;
    // A positive result is the number of characters that could not be converted, and the text is
    // still usable; errors are negative. If the conversion fails, the raw bytes serve as the name.
    if (Xutf8TextPropertyToTextList(display_, &prop, &list, &n) >= Success && list && n > 0) {
        name = std::string(list[0]);
        XFreeStringList(list);
    } else {
        name = std::string(reinterpret_cast<const char*>(prop.value), prop.nitems);
    }
    XFree(prop.value);
    trap.sync();
    return name;
}

// Walks the whole tree depth first, the root included. If the root has A below B, and A has a
// child C, the order is root, A, C, B. A window that vanishes during the walk is skipped, its
// error caught by this trap or by the one in windowName().
std::vector<Window> XTestClient::findWindowsByName(const std::string& title) {
    std::vector<Window> found;
    std::vector<Window> stack = {root()};
    XErrorTrap trap(display_);
    while (!stack.empty()) {
        Window w = stack.back();
        stack.pop_back();
        if (auto name = windowName(w); name && *name == title)
            found.push_back(w);
        Window rootRet, parent;
        Window* children = nullptr;
        unsigned n = 0;
        if (XQueryTree(display_, w, &rootRet, &parent, &children, &n) && children) {
            // Pushed in reverse so the stack pops them bottom-to-top (stacking order).
            for (unsigned i = n; i-- > 0;)
                stack.push_back(children[i]);
            XFree(children);
        }
    }
    return found;
}

Window XTestClient::findWindowByName(const std::string& title) {
    auto all = findWindowsByName(title);
    return all.empty() ? 0 : all.front();
}

// Searches the whole tree again every 10 ms, since the window may not exist yet or may get its
// title late. Returns 0 if the deadline passes first.
Window XTestClient::waitForWindow(const std::string& title, std::chrono::milliseconds deadline,
                                  bool viewableOnly) {
    Window result = 0;
    waitFor(
        [&] {
            for (Window w : findWindowsByName(title))
                if (!viewableOnly || isViewable(w)) {
                    result = w;
                    return true;
                }
            return false;
        },
        deadline, 10ms);
    return result;
}

void XTestClient::sendDeleteWindow(Window window) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XErrorTrap trap(display_);
    // With an empty event mask and no propagation, the server delivers the event to the client
    // that created the window.
    XSendEvent(display_, window, False, NoEventMask, &ev);
    trap.sync();
}

// Clears the keysym from every column of every keycode and returns the number of keycodes changed,
// not of entries. The map belongs to the server, so the change affects all its clients.
int XTestClient::setKeyboardMappingWithout(KeySym keysym) {
    int minKc = 0, maxKc = 0, perCode = 0;
    XDisplayKeycodes(display_, &minKc, &maxKc);
    const int codes = maxKc - minKc + 1;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKc), codes, &perCode);
    if (!map)
        throw std::runtime_error("XTestClient: XGetKeyboardMapping failed");
    int changed = 0;
    for (int i = 0; i < codes; ++i) {
        KeySym* row = map + std::ptrdiff_t{i} * perCode;
        bool hit = false;
        for (int c = 0; c < perCode; ++c)
            if (row[c] == keysym) {
                row[c] = NoSymbol;
                hit = true;
            }
        if (hit) {
            // Sends only the row that changed: with minKc 8, i = 30 rewrites keycode 38.
            XChangeKeyboardMapping(display_, minKc + i, perCode, row, 1);
            ++changed;
        }
    }
    XFree(map);
    sync();
    return changed;
}

} // namespace twtest
