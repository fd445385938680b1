// GuiSession.cpp: in-process GUI test support.
#include "GuiSession.h"

#include <gtk/gtk.h>

#include "GlibSource.h"
#include "TApplication.h"
#include "TTimer.h"

namespace {

// A single session owns the X server and sets up the application on it, then lends tests the GLib
// main loop in bounded stretches. letTicksPass is built on pumpUntil, so both give up at the same
// default deadline.
int argcStore = 1;
char argv0[] = "tapwright-test";
char* argvStore[] = {argv0, nullptr};
char** argvPtr = argvStore;

gboolean keepAwake(gpointer) {
    return G_SOURCE_CONTINUE;
}

} // namespace

GuiSession& GuiSession::get() {
    static GuiSession session;
    return session;
}

GuiSession::GuiSession() {
    server_.setAsDisplay();
    // Its construction finishes before the session's, so at exit the session is destroyed first
    // and can still use the application.
    static TApplication app(argcStore, argvPtr);
    app.Initialize();
}

GuiSession::~GuiSession() {
    if (Application) {
        Application->EndProcess();
        gdk_display_sync(gdk_display_get_default());
    }
}

bool GuiSession::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Without this source a quiet loop could block past the deadline and never look at pred again.
    const GlibSource wake = GlibSource::timeout(5, keepAwake, nullptr);
    bool ok = true;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) {
            ok = pred();
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    return ok;
}

bool GuiSession::letTicksPass(int n, const std::function<void()>& onPass) {
    TTimer witness;
    int ticks = 0;
    witness.OnTimer = [&](TObject*) { ++ticks; };
    witness.SetInterval(10);
    witness.SetEnabled(true);
    // The default deadline of 10 s limits n to roughly 1000 ticks.
    return pumpUntil([&] {
        if (onPass)
            onPass();
        return ticks >= n;
    });
}

void GuiSession::settle() {
    gdk_display_sync(gdk_display_get_default());
    Application->ProcessMessages();
}
