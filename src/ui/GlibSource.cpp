// GlibSource.cpp: attaching, destroying and releasing a GLib source.
#include "GlibSource.h"

#include <utility>

#include <glib.h>

GlibSource GlibSource::attach(GSource* source) {
    g_source_attach(source, nullptr);
    return GlibSource(source);
}

GlibSource GlibSource::timeout(unsigned ms, GSourceFunc func, gpointer data) {
    // What g_timeout_add does, keeping the reference it would drop.
    GSource* source = g_timeout_source_new(ms);
    g_source_set_callback(source, func, data, nullptr);
    return attach(source);
}

GlibSource::GlibSource(GlibSource&& other) noexcept
    : source_(std::exchange(other.source_, nullptr)) {}

GlibSource& GlibSource::operator=(GlibSource&& other) noexcept {
    if (this != &other) {
        reset();
        source_ = std::exchange(other.source_, nullptr);
    }
    return *this;
}

void GlibSource::reset() noexcept {
    GSource* source = std::exchange(source_, nullptr);
    if (!source)
        return;
    // Destroying twice is harmless: a source that ended by itself is destroyed already. While the
    // source is being dispatched, GLib holds a reference of its own until the callback returns.
    g_source_destroy(source);
    g_source_unref(source);
}

bool GlibSource::pending() const noexcept {
    return source_ && !g_source_is_destroyed(source_);
}
