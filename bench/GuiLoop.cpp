// GuiLoop.cpp: the GUI loop run until a condition holds.
#include "GuiLoop.h"

#include <glib.h>

#include "GlibSource.h"

namespace {

// Runs the default GLib context one blocking iteration at a time, testing the condition after
// each; a repeating timer bounds how long an iteration can block.
int keepAwake(void*) noexcept {
    return G_SOURCE_CONTINUE;
}

} // namespace

bool pumpUntil(const std::function<bool()>& pred, std::chrono::steady_clock::duration deadline,
               std::chrono::milliseconds wakeEvery) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    const GlibSource wake =
        GlibSource::timeout(static_cast<unsigned>(wakeEvery.count()), &keepAwake, nullptr);
    // A condition that already holds returns without dispatching anything, even with a zero
    // deadline.
    bool held = pred();
    while (!held && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, TRUE);
        held = pred();
    }
    return held;
}
