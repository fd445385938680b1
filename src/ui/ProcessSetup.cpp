// ProcessSetup.cpp: malloc, GTK, DISPLAY, accessibility, cursor blinking, X connection loss and
// signals.
#include "ProcessSetup.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/eventfd.h>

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

// The signals are taken in by handlers that only note them and wake the event loop through one
// eventfd, which the loop watches, also in the nested loop of an open error dialog; all the work
// is done there. One descriptor for all of them (GLib's own signal sources would add a helper
// thread with a wake-up descriptor of its own, and SIGTSTP is not among them): every descriptor
// held is one fewer for the connections of the synthetic events under a low `ulimit -n`.
//
// SIGINT, SIGTERM and SIGHUP end the tool as closing the window does. SIGTSTP (Ctrl+Z) must not
// stop the process in the middle of a click, with the button down or the pointer on the target,
// so it becomes TApplication::OnSuspendRequest.
int wakeFd = -1;
std::atomic<bool> terminationWanted{false};
std::atomic<bool> suspendWanted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void wakeLoop() noexcept {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd, &one, sizeof one);
}

void onTerminationSignal(int) noexcept {
    const int saved = errno;
    terminationWanted = true;
    wakeLoop();
    errno = saved;
}

void onSuspendSignal(int) noexcept {
    const int saved = errno;
    suspendWanted = true;
    wakeLoop();
    errno = saved;
}

gboolean onSignalWake(gint fd, GIOCondition, gpointer) noexcept {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
    if (terminationWanted.exchange(false)) {
        runGuarded([] {
            if (Application)
                Application->Terminate();
        });
    }
    if (suspendWanted.exchange(false)) {
        runGuarded([] {
            if (Application && Application->OnSuspendRequest)
                Application->OnSuspendRequest();
            else
                suspendProcess();
        });
    }
    return G_SOURCE_CONTINUE;
}

void catchSignal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void catchSignals() {
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return;
    g_unix_fd_add(wakeFd, G_IO_IN, onSignalWake, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        catchSignal(sig, onTerminationSignal);
    struct sigaction old {};
    sigaction(SIGTSTP, nullptr, &old);
    // A parent that ignores job control for us (nohup, a shell's background job without it)
    // keeps it ignored, as a process with the default action would.
    if (old.sa_handler != SIG_IGN)
        catchSignal(SIGTSTP, onSuspendSignal);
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
    catchSignals();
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
