// ProcessSetup.cpp: malloc, GTK, DISPLAY, accessibility, cursor blinking, X connection loss and
// signals.
#include "ProcessSetup.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "AccessibilityModules.h"
#include "Guard.h"
#include "LabelAccessible.h"
#include "TApplication.h"

namespace {

// Every connection of the process shares this handler. Once the server is gone no button can be
// left down and nothing more can be drawn, so the process ends at once: exiting normally would
// close the dead connections again and report each of them. Xlib calls it and never returns into
// it, so there is no frame to guard: OnConnectionLost must not throw.
int onConnectionLost(Display* display) noexcept {
    std::fprintf(stderr, "tapwright: lost the connection to the X server %s\n",
                 display ? DisplayString(display) : "");
    std::fflush(stderr);
    // The break may come from inside a click, between its press and release; when only this
    // connection broke and the server lives on, the release must still reach it.
    if (Application && Application->OnConnectionLost)
        Application->OnConnectionLost();
    _exit(1);
}

// SIGINT, SIGTERM and SIGHUP end the tool as closing the window does; GLib delivers them to the
// main loop, also to the nested loop of an open error dialog, so nothing runs in the signal
// handler itself.
gboolean onTerminationSignal(gpointer) noexcept {
    runGuarded([] {
        if (Application)
            Application->Terminate();
    });
    return G_SOURCE_CONTINUE;
}

// SIGTSTP (Ctrl+Z) must not stop the process in the middle of a click, with the button down or
// the pointer on the target, so its handler only records it, in a pipe that the event loop
// watches; GLib's unix signal sources do not take SIGTSTP.
int suspendPipe[2] = {-1, -1};

void onSuspendSignal(int) noexcept {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(suspendPipe[1], &byte, 1);
    errno = saved;
}

gboolean onSuspendRequest(gint fd, GIOCondition, gpointer) noexcept {
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
    runGuarded([] {
        if (Application && Application->OnSuspendRequest)
            Application->OnSuspendRequest();
        else
            suspendProcess();
    });
    return G_SOURCE_CONTINUE;
}

void catchSuspendSignal() {
    struct sigaction old {};
    sigaction(SIGTSTP, nullptr, &old);
    // A parent that ignores job control for us (nohup, a shell's background job without it)
    // keeps it ignored, as a process with the default action would.
    if (old.sa_handler == SIG_IGN)
        return;
    if (pipe2(suspendPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_unix_fd_add(suspendPipe[0], G_IO_IN, onSuspendRequest, nullptr);
    struct sigaction action {};
    action.sa_handler = onSuspendSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &action, nullptr);
}

// GTK 2 blinks a text cursor for ever unless told otherwise. Where neither the desktop nor a gtkrc
// sets a limit, stop after 10 s without input, as current desktops do, so that a focused window
// left alone repaints nothing. At rc level, so a desktop setting that arrives later still wins.
void limitCursorBlinking() {
    gint seconds = 0;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink-timeout", &seconds, nullptr);
    if (seconds == G_MAXINT)
        gtk_rc_parse_string("gtk-cursor-blink-timeout = 10");
}

} // namespace

void setUpProcess(int& argc, char**& argv) {
    // All work is on this thread; GLib's helper thread (signals, child watches) would otherwise
    // get a malloc arena of its own, several hundred kB resident for a few small blocks.
    mallopt(M_ARENA_MAX, 1);
    // Ends the process with GTK's own message when no display can be opened.
    gtk_init(&argc, &argv);
    // GTK takes --display but leaves DISPLAY as it was; every connection the process opens later
    // (hotkeys, synthetic input) must reach the server that shows the window.
    setenv("DISPLAY", gdk_display_get_name(gdk_display_get_default()), 1);
    // Before any widget: the modules decide which accessible each widget gets.
    loadAccessibilityModules();
    installLabelAccessible();
    limitCursorBlinking();
    XSetIOErrorHandler(onConnectionLost);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        g_unix_signal_add(sig, onTerminationSignal, nullptr);
    catchSuspendSignal();
}

void suspendProcess() {
    // The default action for the moment of the stop: raise() stops the process before it
    // returns, and only after SIGCONT is our handler back.
    struct sigaction ours {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}
