// Platform.cpp: pointer position, tick count and starting a browser.
#include "Platform.h"

#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include "ProgramSearch.h"
#include "XDisplay.h"

extern char** environ;

namespace {

Window screen0Root(GdkDisplay* display) {
    return GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_display_get_screen(display, 0)));
}

} // namespace

PointerState pointerState() {
    // Asked through xcb on GDK's own connection: Xlib's XQueryPointer, which GDK's query uses,
    // reads the socket twice more after the reply, looking for events, and every click reads
    // the pointer. The event state bits are X's, which GDK's masks copy.
    GdkDisplay* display = gdk_display_get_default();
    xcb_connection_t* connection = XGetXCBConnection(GDK_DISPLAY_XDISPLAY(display));
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, screen0Root(display)), nullptr);
    if (!reply)
        return {};
    const unsigned mask = reply->mask;
    const TPoint position{reply->root_x, reply->root_y};
    std::free(reply);
    uint32_t bits = 0;
    const auto add = [&](unsigned bit, TShiftStateEnum member) {
        if (mask & bit)
            bits |= uint32_t{1} << member;
    };
    add(XCB_BUTTON_MASK_1, ssLeft);
    add(XCB_BUTTON_MASK_3, ssRight);
    add(XCB_BUTTON_MASK_2, ssMiddle);
    return {position, TShiftState::fromBits(bits)};
}

Display* windowDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    return display ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

TPoint screenSize() {
    // Asked of the server: GDK's own copy follows a resize only once its event is handled.
    GdkDisplay* display = gdk_display_get_default();
    Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(GDK_DISPLAY_XDISPLAY(display), screen0Root(display), &rootReturn, &x, &y,
                      &width, &height, &border, &depth))
        return {};
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

void warpPointerIfAt(TPoint from, TPoint to) {
    GdkDisplay* display = gdk_display_get_default();
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window root = screen0Root(display);
    // The source rectangle is the one pixel at `from` (the server's bound is inclusive, so a
    // pointer one pixel right of it or below it counts as there too).
    XWarpPointer(xdisplay, root, root, from.X, from.Y, 1, 1, to.X, to.Y);
    // Back once the server has taken it, as the other sends are: a process that stops or ends
    // right after it leaves the pointer home.
    XSync(xdisplay, False);
}

TPoint GetCursorPos() {
    return pointerState().position;
}

TShiftState GetMouseButtonState() {
    return pointerState().buttons;
}

uint32_t GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

namespace {

// Tried in this order after "xdg-open": the Debian alternatives first, then common browsers.
constexpr const char* kBrowsers[] = {"xdg-open",      "sensible-browser", "x-www-browser",
                                     "firefox",       "firefox-esr",      "chromium",
                                     "google-chrome", "epiphany-browser", "konqueror"};

// Only GLib runs in it, so there is nothing to guard.
void reap(GPid pid, gint, gpointer) noexcept {
    g_spawn_close_pid(pid);
}

} // namespace

bool OpenInBrowser(const std::string& Address) {
    for (const char* program : kBrowsers) {
        std::string path = findProgram(program, std::getenv("PATH"));
        if (path.empty())
            continue;
        // An argument vector, never a shell: the address cannot become a command.
        char* argv[] = {path.data(), const_cast<char*>(Address.c_str()), nullptr};
        pid_t pid = 0;
        if (int err = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ))
            throw std::runtime_error("Cannot start " + path + ": " + std::strerror(err));
        // The main loop reaps it once it has exited, so no zombie stays behind.
        g_child_watch_add(pid, &reap, nullptr);
        return true;
    }
    return false;
}
