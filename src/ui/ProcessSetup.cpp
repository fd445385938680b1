// ProcessSetup.cpp: malloc, GTK, DISPLAY, accessibility, cursor blinking, X connection loss and
// signals.
#include "ProcessSetup.h"

#include <malloc.h>
#include <unistd.h>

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
}
