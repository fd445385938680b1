// tw-recorder: a tiny Xlib client that makes one window and prints the input it receives.
//
//   tw-recorder [--display :N] [--geometry WxH+X+Y] [--title NAME] [--focus] [--motion]
//               [--override-redirect | --no-override-redirect] [--click-lag MS] [--hold-press MS]
//
// Two ways of being a slow application, as the tool meets them on a desktop:
//   --click-lag MS   judges each release MS ms after it, as a browser does, and counts it as a
//                    click only if the pointer was still inside the window then: by the server's
//                    clock (the time of the window's LeaveNotify), so a recorder that a busy
//                    machine keeps waiting judges as a prompt one would;
//   --hold-press MS  grabs the buttons on its window synchronously, as a window manager does on
//                    its frame to focus on click, and lets each press through to a child window
//                    only MS ms later: until then the server holds back every pointer event
//                    that follows.
//
// Prints "ready <window-id>" once the window is mapped (and focused with --focus), then one line
// per event, flushed at once (mono_us: CLOCK_MONOTONIC microseconds at receipt):
//   press <button> <x> <y> <xroot> <yroot> <state> <server_time> <mono_us>
//   release <button> <x> <y> <xroot> <yroot> <state> <server_time> <mono_us>
//   keypress <keycode> <keysym-hex> <state> <server_time> <mono_us>
//   keyrelease <keycode> <keysym-hex> <state> <server_time> <mono_us>
//   motion <x> <y> <xroot> <yroot> <state> <server_time> <mono_us>       (with --motion)
//   focusin <mode> <detail> <mono_us>
//   focusout <mode> <detail> <mono_us>
//   delete <mono_us>                  (a WM_DELETE_WINDOW ClientMessage)
//   click <button> <mono_us>          (with --click-lag: the pointer was still inside)
// The keysym is the one XLookupString gives (it follows Shift and the current mapping).
// Ends on SIGTERM/SIGINT (exit 0) or when the X connection closes (exit 0).
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

volatile sig_atomic_t stopRequested = 0;
// The signal mask outside the writes and ppoll (SIGTERM and SIGINT blocked) and inside them.
sigset_t blockedMask, waitMask;

void onSignal(int) {
    stopRequested = 1;
}

// Writes one line to stdout at once, unbuffered. A reader that stops reading fills the pipe and
// the write waits; SIGTERM and SIGINT are let in meanwhile, so a stop request still ends the
// recorder then, and the line nobody read is dropped. With nothing left in a stdio buffer,
// leaving never waits on the pipe either.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n <= 0)
        return;
    std::size_t left = std::min(static_cast<std::size_t>(n), sizeof line - 1);
    const char* from = line;
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    while (left > 0 && !stopRequested) {
        const ssize_t written = write(STDOUT_FILENO, from, left);
        if (written < 0 && errno != EINTR)
            break;
        if (written > 0) {
            from += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    sigprocmask(SIG_SETMASK, &blockedMask, nullptr);
}

unsigned long long monoUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000000ull +
           static_cast<unsigned long long>(ts.tv_nsec) / 1000ull;
}

int onIoError(Display*) {
    _exit(0);
}

int onError(Display* dpy, XErrorEvent* e) {
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    std::fprintf(stderr, "tw-recorder: X error %s (request %d)\n", text, e->request_code);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: tw-recorder [--display :N] [--geometry WxH+X+Y] [--title NAME] "
                         "[--focus] [--motion] [--[no-]override-redirect] [--click-lag MS] "
                         "[--hold-press MS]\n");
    return 2;
}

// Busy, not asleep: the point is an application that is late, whatever the scheduler does.
void spendMs(unsigned ms) {
    const unsigned long long end = monoUs() + ms * 1000ull;
    while (monoUs() < end) {
    }
}

bool pointerInside(Display* dpy, Window win, unsigned w, unsigned h) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, win, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    return x >= 0 && y >= 0 && static_cast<unsigned>(x) < w && static_cast<unsigned>(y) < h;
}

} // namespace

int main(int argc, char** argv) {
    const char* displayName = nullptr;
    const char* title = "tw-recorder";
    int x = 0, y = 0;
    unsigned w = 200, h = 200;
    bool focus = false, motion = false, overrideRedirect = true;
    unsigned clickLagMs = 0, holdPressMs = 0;
    bool clickLag = false, holdPress = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--display") && i + 1 < argc)
            displayName = argv[++i];
        else if (!std::strcmp(a, "--geometry") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ux%u%d%d", &w, &h, &x, &y) != 4 || w == 0 || h == 0)
                return usage();
        } else if (!std::strcmp(a, "--title") && i + 1 < argc)
            title = argv[++i];
        else if (!std::strcmp(a, "--focus"))
            focus = true;
        else if (!std::strcmp(a, "--motion"))
            motion = true;
        else if (!std::strcmp(a, "--override-redirect"))
            overrideRedirect = true;
        else if (!std::strcmp(a, "--no-override-redirect"))
            overrideRedirect = false;
        else if (!std::strcmp(a, "--click-lag") && i + 1 < argc) {
            clickLag = std::sscanf(argv[++i], "%u", &clickLagMs) == 1;
            if (!clickLag)
                return usage();
        } else if (!std::strcmp(a, "--hold-press") && i + 1 < argc) {
            holdPress = std::sscanf(argv[++i], "%u", &holdPressMs) == 1;
            if (!holdPress)
                return usage();
        } else
            return usage();
    }
    // SIGTERM is blocked except inside ppoll and the writes, so a stop request is never missed.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &waitMask);
    blockedMask = waitMask;
    sigaddset(&blockedMask, SIGTERM);
    sigaddset(&blockedMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    // No SA_RESTART: a signal ends a write that waits on a full pipe.
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) {
        std::fprintf(stderr, "tw-recorder: cannot open display %s\n",
                     displayName ? displayName : "(DISPLAY)");
        return 1;
    }
    XSetIOErrorHandler(onIoError);
    XSetErrorHandler(onError);
    int screen = DefaultScreen(dpy);
    Window root = RootWindow(dpy, screen);

    XSetWindowAttributes attrs;
    std::memset(&attrs, 0, sizeof attrs);
    attrs.override_redirect = overrideRedirect ? True : False;
    attrs.background_pixel = WhitePixel(dpy, screen);
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                       StructureNotifyMask | FocusChangeMask | (motion ? PointerMotionMask : 0) |
                       (clickLag ? LeaveWindowMask : 0);
    Window win =
        XCreateWindow(dpy, root, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XStoreName(dpy, win, title);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));
    Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    XSetWMProtocols(dpy, win, &wmDelete, 1);
    XSizeHints hints;
    std::memset(&hints, 0, sizeof hints);
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(w);
    hints.height = static_cast<int>(h);
    XSetWMNormalHints(dpy, win, &hints);
    if (holdPress) {
        // As a window manager's frame: the window grabs the buttons synchronously, and a child
        // that fills it takes the pointer events once a press is let through.
        XSetWindowAttributes childAttrs;
        std::memset(&childAttrs, 0, sizeof childAttrs);
        childAttrs.event_mask =
            ButtonPressMask | ButtonReleaseMask | (motion ? PointerMotionMask : 0);
        XCreateWindow(dpy, win, 0, 0, w, h, 0, CopyFromParent, InputOnly, CopyFromParent,
                      CWEventMask, &childAttrs);
        XMapSubwindows(dpy, win);
        XGrabButton(dpy, AnyButton, AnyModifier, win, False, ButtonPressMask | ButtonReleaseMask,
                    GrabModeSync, GrabModeAsync, None, None);
    }
    XMapRaised(dpy, win);

    XEvent ev;
    do {
        XWindowEvent(dpy, win, StructureNotifyMask, &ev);
    } while (ev.type != MapNotify);
    if (focus)
        XSetInputFocus(dpy, win, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    say("ready %lu\n", win);

    const int fd = ConnectionNumber(dpy);
    // Releases received and not yet judged, each due clickLagMs after its receipt. Each is
    // late by the lag alone, however many come in a row.
    struct LateRelease {
        unsigned long long dueUs;
        unsigned button;
        Time serverTime;
    };
    std::deque<LateRelease> lateReleases;
    // The pointer left the window at leftAt: every release before it is judged by the time it
    // stayed, whenever the recorder gets to see it.
    const auto judgeAll = [&](Time leftAt) {
        for (const LateRelease& r : lateReleases) {
            if (static_cast<Time>(leftAt - r.serverTime) >= clickLagMs)
                say("click %u %llu\n", r.button, monoUs());
        }
        lateReleases.clear();
    };
    while (!stopRequested) {
        while (!stopRequested && XPending(dpy) > 0) {
            XNextEvent(dpy, &ev);
            unsigned long long now = monoUs();
            switch (ev.type) {
            case ButtonPress:
            case ButtonRelease: {
                const XButtonEvent& b = ev.xbutton;
                // A press on the frame froze the pointer: it goes on to the child after the
                // hold, and every event that came in the meantime waits in the server.
                if (holdPress && ev.type == ButtonPress && b.window == win) {
                    spendMs(holdPressMs);
                    XAllowEvents(dpy, ReplayPointer, CurrentTime);
                    XFlush(dpy);
                    break;
                }
                say("%s %u %d %d %d %d %u %lu %llu\n", ev.type == ButtonPress ? "press" : "release",
                    b.button, b.x, b.y, b.x_root, b.y_root, b.state, b.time, now);
                if (clickLag && ev.type == ButtonRelease)
                    lateReleases.push_back({now + clickLagMs * 1000ull, b.button, b.time});
                break;
            }
            case KeyPress:
            case KeyRelease: {
                char text[32];
                KeySym sym = NoSymbol;
                XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
                say("%s %u 0x%lx %u %lu %llu\n", ev.type == KeyPress ? "keypress" : "keyrelease",
                    ev.xkey.keycode, sym, ev.xkey.state, ev.xkey.time, now);
                break;
            }
            case MotionNotify: {
                const XMotionEvent& m = ev.xmotion;
                say("motion %d %d %d %d %u %lu %llu\n", m.x, m.y, m.x_root, m.y_root, m.state,
                    m.time, now);
                break;
            }
            case LeaveNotify:
                if (ev.xcrossing.detail != NotifyInferior)
                    judgeAll(ev.xcrossing.time);
                break;
            case FocusIn:
            case FocusOut:
                say("%s %d %d %llu\n", ev.type == FocusIn ? "focusin" : "focusout", ev.xfocus.mode,
                    ev.xfocus.detail, now);
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&ev.xmapping);
                break;
            case ClientMessage:
                if (ev.xclient.message_type == wmProtocols && ev.xclient.format == 32 &&
                    static_cast<Atom>(ev.xclient.data.l[0]) == wmDelete)
                    say("delete %llu\n", now);
                break;
            default:
                break;
            }
        }
        if (stopRequested)
            break;
        while (!lateReleases.empty() && lateReleases.front().dueUs <= monoUs()) {
            if (pointerInside(dpy, win, w, h)) {
                say("click %u %llu\n", lateReleases.front().button, monoUs());
                lateReleases.pop_front();
                continue;
            }
            // Gone: its LeaveNotify came before the query's answer, so it waits in Xlib's
            // queue now and judges by its time. Without one (the pointer never came in), no
            // click.
            if (XPending(dpy) > 0)
                break;
            lateReleases.pop_front();
        }
        timespec timeout{};
        if (!lateReleases.empty()) {
            const unsigned long long now = monoUs(), due = lateReleases.front().dueUs;
            const unsigned long long waitUs = due > now ? due - now : 0;
            timeout.tv_sec = static_cast<time_t>(waitUs / 1000000);
            timeout.tv_nsec = static_cast<long>(waitUs % 1000000) * 1000;
        }
        // XQueryPointer may have read events into Xlib's queue; a stop may have come in a write.
        if (XPending(dpy) > 0 || stopRequested)
            continue;
        pollfd p = {fd, POLLIN, 0};
        int r = ppoll(&p, 1, lateReleases.empty() ? nullptr : &timeout, &waitMask);
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN))
            break;
    }
    XCloseDisplay(dpy);
    return 0;
}
