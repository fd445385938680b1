// FrameHold.cpp: holding a widget's out events back for a frame.
#include "FrameHold.h"

#include <utility>

#include <gtk/gtk.h>

#include "Guard.h"

namespace {

bool isIn(const GdkEvent* event) {
    return event->type == GDK_ENTER_NOTIFY ||
           (event->type == GDK_FOCUS_CHANGE && event->focus_change.in);
}

// The handler the widget's class has for the event: what GTK would have run had we not held it.
gboolean runClassHandler(GtkWidget* widget, GdkEvent* event) {
    GtkWidgetClass* klass = GTK_WIDGET_GET_CLASS(widget);
    switch (event->type) {
    case GDK_ENTER_NOTIFY:
        return klass->enter_notify_event && klass->enter_notify_event(widget, &event->crossing);
    case GDK_LEAVE_NOTIFY:
        return klass->leave_notify_event && klass->leave_notify_event(widget, &event->crossing);
    case GDK_FOCUS_CHANGE:
        if (event->focus_change.in)
            return klass->focus_in_event && klass->focus_in_event(widget, &event->focus_change);
        return klass->focus_out_event && klass->focus_out_event(widget, &event->focus_change);
    default:
        return FALSE;
    }
}

} // namespace

FrameHold::FrameHold(GtkWidget* widget, Kind kind) : widget_(GTK_WIDGET(g_object_ref(widget))) {
    // The in and out signals, then those that must not overtake a held event.
    static constexpr const char* kCrossing[] = {"enter-notify-event", "leave-notify-event",
                                                "button-press-event", "button-release-event"};
    static constexpr const char* kFocus[] = {"focus-in-event", "focus-out-event", "key-press-event",
                                             "key-release-event"};
    const char* const* signals = kind == Kind::Crossing ? kCrossing : kFocus;
    g_signal_connect(widget_, signals[0], G_CALLBACK(onInOut), this);
    g_signal_connect(widget_, signals[1], G_CALLBACK(onInOut), this);
    g_signal_connect(widget_, signals[2], G_CALLBACK(onOrdered), this);
    g_signal_connect(widget_, signals[3], G_CALLBACK(onOrdered), this);
}

FrameHold::~FrameHold() {
    due_.reset();
    if (held_)
        gdk_event_free(held_);
    g_signal_handlers_disconnect_by_data(widget_, this);
    g_object_unref(widget_);
}

void FrameHold::flush() {
    if (!held_)
        return;
    GdkEvent* event = std::exchange(held_, nullptr);
    due_.reset();
    runClassHandler(widget_, event);
    gdk_event_free(event);
}

int FrameHold::onInOut(GtkWidget*, GdkEvent* event, void* self) noexcept {
    bool taken = false;
    runGuarded([&] { taken = static_cast<FrameHold*>(self)->hold(*event); });
    // Taken: neither the class handler nor the parents see it now.
    return taken;
}

int FrameHold::onOrdered(GtkWidget*, GdkEvent*, void* self) noexcept {
    runGuarded([&] { static_cast<FrameHold*>(self)->flush(); });
    return FALSE;
}

int FrameHold::onDue(void* self) noexcept {
    runGuarded([&] { static_cast<FrameHold*>(self)->due(); });
    return G_SOURCE_REMOVE;
}

bool FrameHold::hold(const GdkEvent& event) {
    // Only an out starts a hold: an in with nothing held goes through at once, so a hover or a
    // focus shows without delay.
    if (!held_ && isIn(&event))
        return false;
    if (held_)
        gdk_event_free(held_);
    held_ = gdk_event_copy(&event);
    heldAtUs_ = g_get_monotonic_time();
    dueAtUs_ = 0;
    if (!due_.pending())
        arm(kFrameUs);
    return true;
}

void FrameHold::arm(int64_t inUs) {
    due_ = GlibSource::timeout(static_cast<unsigned>((inUs + 999) / 1000), &FrameHold::onDue, this);
}

void FrameHold::due() {
    due_.reset();
    // A later event took the place of the first: it is handed on once it has stood for a frame
    // itself. Events that queued up while the loop was held up go first, since the latest
    // of them may replace it; for up to half a frame more, so that a stream of others cannot
    // hold it for ever.
    const int64_t nowUs = g_get_monotonic_time();
    if (nowUs - heldAtUs_ < kFrameUs) {
        arm(kFrameUs - (nowUs - heldAtUs_));
        return;
    }
    if (!dueAtUs_)
        dueAtUs_ = nowUs;
    if (nowUs - dueAtUs_ < kHalfFrameUs && gdk_events_pending())
        arm(1000);
    else
        flush();
}
