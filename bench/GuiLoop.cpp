// GuiLoop.cpp: the GUI loop run until a condition holds.
#include "GuiLoop.h"

#include <glib.h>

bool pumpUntil(const std::function<bool()>& pred, std::chrono::steady_clock::duration deadline,
               std::chrono::milliseconds wakeEvery) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const guint wake = g_timeout_add(
        static_cast<guint>(wakeEvery.count()), [](gpointer) { return gboolean(G_SOURCE_CONTINUE); },
        nullptr);
    bool held = pred();
    while (!held && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
        held = pred();
    }
    g_source_remove(wake);
    return held;
}
