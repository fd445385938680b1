// FrameHold.h: a widget's out events (pointer leaving, focus lost) held for a frame, so that an
// out and in that a display might never show cost no redraw.
#pragma once

#include <cstdint>

#include "GlibSource.h"

struct _GtkWidget;
union _GdkEvent;

// Half a frame of a 60 Hz display.
constexpr int64_t kHalfFrameUs = 8000;
// Just under a frame of a 60 Hz display: a state that lasts less may never reach the screen.
constexpr int64_t kFrameUs = 16000;

// Takes a widget's out events (pointer leaving, focus lost) before its class handlers and holds
// them; an in or out that follows replaces the held one, and the latest is handed on once it has
// stood for a frame: a state that lasts less than that is never drawn. GTK's handlers change
// nothing when told again what they already have, so the pointer that leaves a button and comes
// back soon after leaves it as it was, unredrawn, however often it does so. An in with nothing
// held goes through at once; an out that stays shows at most a frame late. Events that must
// follow a held one in order (a press after a crossing) hand it on first.
class FrameHold {
public:
    enum class Kind {
        Crossing, // enter and leave; the button events hand on first
        Focus,    // focus in and out; the key events hand on first
    };

    FrameHold(_GtkWidget* widget, Kind kind);
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
    ~FrameHold();

private:
    static int onInOut(_GtkWidget*, _GdkEvent* event, void* self) noexcept;
    static int onOrdered(_GtkWidget*, _GdkEvent*, void* self) noexcept;
    static int onDue(void* self) noexcept;
    // Takes an in or out event, or lets it through (false).
    bool hold(const _GdkEvent& event);
    void arm(int64_t inUs);
    void due();
    // Hands on the held event now, if any.
    void flush();

    _GtkWidget* widget_; // referenced while we live
    _GdkEvent* held_ = nullptr;
    int64_t heldAtUs_ = 0; // monotonic time the held event arrived
    int64_t dueAtUs_ = 0;  // when it was first due while others waited; 0 before
    GlibSource due_;       // the pending hand-on
};
